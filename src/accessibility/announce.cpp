// SPDX-License-Identifier: MIT
#include "accessibility/announce.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace {

// The texts of the items a user can choose in `menu`, in order.
QString itemsOf(const QMenu* menu)
{
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
            items << action->text();
        }
    }
    return items.join(QStringLiteral(", "));
}

class MenuAnnouncer : public QObject {
public:
    explicit MenuAnnouncer(QMenu* menu) : QObject(menu), m_menu(menu)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show && QAccessible::isActive()) {
            m_menu->setAccessibleDescription(itemsOf(m_menu));
            QAccessibleEvent focus(m_menu, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
        return false;
    }

private:
    QMenu* m_menu;
};

} // namespace

void announceChange(QObject* object, QAccessible::Event change, int child)
{
    if (QAccessible::isActive()) {
        QAccessibleEvent event(object, change);
        event.setChild(child);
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

void announceMenuOnOpening(QMenu* menu)
{
    new MenuAnnouncer(menu);
}
