// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QLatin1StringView>
#include <QWidget>

// One row of a library's accessible factory: widgets of the class `Control`
// answer with an `Interface` made for them. Qt asks with the name of each
// class of a widget, most derived first, so a row answers for its class only,
// and a class without a row passes the question on to Qt's own interfaces.
template <typename Control, typename Interface>
struct AccessibleFor {
    static QAccessibleInterface* make(const QString& className, QObject* object)
    {
        if (className != QLatin1StringView(Control::staticMetaObject.className()) ||
            !object->isWidgetType()) {
            return nullptr;
        }
        return new Interface(static_cast<Control*>(object));
    }
};

// A factory for QAccessible::installFactory made of the rows `Rows`.
template <typename... Rows>
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr) {
        return nullptr;
    }
    QAccessibleInterface* made = nullptr;
    static_cast<void>((((made = Rows::make(className, object)) != nullptr) || ...));
    return made;
}
