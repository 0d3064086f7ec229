// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QVariant>

class QMenu;
class QObject;

// Tell assistive technology (a screen reader) that something about `object`
// changed. Nothing is built while no such client listens, as Qt's own controls
// do, so drawn controls pay nothing for it in an ordinary run.
// `child`, when given, is the index of the child the change is about.
void announceChange(QObject* object, QAccessible::Event change, int child = -1);
void announceValue(QObject* object, const QVariant& value);
void announceStates(QObject* object, const QAccessible::State& changed);

// Tells a screen reader of `menu` as it opens, however it is opened: the menu
// has the keyboard then, and its description lists the items it offers, from
// the first on. No item is current until the user moves to one, as always.
// (A menu item that became current at once would take the reader's attention
// before it had said that a menu opened.)
void announceMenuOnOpening(QMenu* menu);
