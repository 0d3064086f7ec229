// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QVariant>

class QObject;

// Tell assistive technology (a screen reader) that something about `object`
// changed. Nothing is built while no such client listens, as Qt's own controls
// do, so drawn controls pay nothing for it in an ordinary run.
void announceChange(QObject* object, QAccessible::Event change);
void announceValue(QObject* object, const QVariant& value);
void announceStates(QObject* object, const QAccessible::State& changed);
