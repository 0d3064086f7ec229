// SPDX-License-Identifier: MIT
#include "desktop/accessibility.h"

void announceChange(QObject* object, QAccessible::Event change)
{
    if (QAccessible::isActive()) {
        QAccessibleEvent event(object, change);
        QAccessible::updateAccessibility(&event);
    }
}

void announceValue(QObject* object, const QVariant& value)
{
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(object, value);
        QAccessible::updateAccessibility(&event);
    }
}

void announceStates(QObject* object, const QAccessible::State& changed)
{
    if (QAccessible::isActive()) {
        QAccessibleStateChangeEvent event(object, changed);
        QAccessible::updateAccessibility(&event);
    }
}
