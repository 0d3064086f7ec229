// SPDX-License-Identifier: MIT
#include "app/accessiblefactory.h"

#include "browser/tdrivecombobox.h"
#include "browser/tdrivecomboboxaccessible.h"
#include "fabout/taboutbox.h"
#include "fabout/taboutboxaccessible.h"
#include "fabout/tbevelaccessible.h"
#include "fabout/tlabel.h"
#include "fabout/tlabelaccessible.h"
#include "glyph/timage.h"
#include "glyph/timageaccessible.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspeedbuttonaccessible.h"
#include "glyph/tspinedit.h"
#include "glyph/tspineditaccessible.h"
#include "main/groupboxaccessible.h"
#include "main/tform1.h"
#include "main/tform1accessible.h"
#include "main/tpanelaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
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

using Maker = QAccessibleInterface* (*)(QWidget*);

template <typename Control, typename Interface>
QAccessibleInterface* make(QWidget* widget)
{
    return new Interface(static_cast<Control*>(widget));
}

template <typename Control, typename Interface>
std::pair<QString, Maker> entry()
{
    return {QString::fromLatin1(Control::staticMetaObject.className()), make<Control, Interface>};
}

const QHash<QString, Maker>& makers()
{
    static const QHash<QString, Maker> table{
        entry<TForm1, TForm1Accessible>(),       entry<TPanel, TPanelAccessible>(),
        entry<QGroupBox, GroupBoxAccessible>(),  entry<TDriveComboBox, TDriveComboBoxAccessible>(),
        entry<TImage, TImageAccessible>(),       entry<TSpeedButton, TSpeedButtonAccessible>(),
        entry<TSpinEdit, TSpinEditAccessible>(), entry<TSpinEditField, TSpinEditFieldAccessible>(),
        entry<TAboutBox, TAboutBoxAccessible>(), entry<TLabel, TLabelAccessible>(),
        entry<TBevel, TBevelAccessible>(),
    };
    return table;
}

// Asked with the name of each class of `object`, most derived first; a name
// not in the table passes the question on to Qt's own factory.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
    if (object != nullptr && object == qApp) {
        return new ApplicationAccessible;
    }
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    const Maker maker = makers().value(className);
    return maker != nullptr ? maker(static_cast<QWidget*>(object)) : nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    QAccessible::installFactory(interfaceFor);
}
