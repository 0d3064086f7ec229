// SPDX-License-Identifier: MIT
#include "app/accessiblefactory.h"

#include "browser/browseraccessible.h"
#include "fabout/faboutaccessible.h"
#include "glyph/glyphaccessible.h"
#include "main/mainaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace {

// The application as a screen reader sees it: its windows, as Qt lists them,
// and after them the popup menus that are open. Qt leaves popups out, so a
// reader that meets a menu through the focus on one of its items finds no
// place for it, takes it for gone, and says nothing of a menu.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + static_cast<int>(openMenus().size());
    }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QList<QMenu*> menus = openMenus();
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || child == nullptr) {
            return index;
        }
        const qsizetype menu = openMenus().indexOf(qobject_cast<QMenu*>(child->object()));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + static_cast<int>(menu);
    }

private:
    static QList<QMenu*> openMenus()
    {
        QList<QMenu*> menus;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (menu != nullptr && menu->isVisible()) {
                menus.append(menu);
            }
        }
        return menus;
    }
};

QAccessibleInterface* applicationInterface(const QString& /*className*/, QObject* object)
{
    return object != nullptr && object == qApp ? new ApplicationAccessible : nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    QAccessible::installFactory(applicationInterface);
    installBrowserAccessibleInterfaces();
    installGlyphAccessibleInterfaces();
    installAboutAccessibleInterfaces();
    installMainAccessibleInterfaces();
}
