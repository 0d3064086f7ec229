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
#include "main/tform1.h"
#include "main/tform1accessible.h"
#include "main/tpanelaccessible.h"

#include <QAccessible>
#include <QHash>

namespace {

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
        entry<TForm1, TForm1Accessible>(),
        entry<TPanel, TPanelAccessible>(),
        entry<TDriveComboBox, TDriveComboBoxAccessible>(),
        entry<TImage, TImageAccessible>(),
        entry<TSpeedButton, TSpeedButtonAccessible>(),
        entry<TSpinEdit, TSpinEditAccessible>(),
        entry<TAboutBox, TAboutBoxAccessible>(),
        entry<TLabel, TLabelAccessible>(),
        entry<TBevel, TBevelAccessible>(),
    };
    return table;
}

// Asked with the name of each class of `object`, most derived first; a name
// not in the table passes the question on to Qt's own factory.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object)
{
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
