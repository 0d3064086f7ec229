// SPDX-License-Identifier: MIT
#include "main/tform1accessible.h"

#include "accessibility/announce.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "glyph/picturedescription.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "main/tform1.h"
#include "main/tpanel.h"

#include <QLabel>
#include <QMenu>

namespace {

QString describePick(const TForm1& form, bool failed)
{
    if (failed) {
        return QStringLiteral("Yüklenemedi");
    }
    const QString preview = describePicture(form.Image1->Picture().graphic());
    const QString glyph = describePicture(&form.SpeedButton1->Glyph());
    const QString cells = QStringLiteral("%1 hücre").arg(form.SpeedButton1->NumGlyphs());
    if (preview == glyph) {
        return QStringLiteral("Önizleme ve düğmeler: %1, %2").arg(preview, cells);
    }
    // Should the two show different pictures, both are said.
    return QStringLiteral("Önizleme: %1; düğmeler: %2, %3").arg(preview, glyph, cells);
}

} // namespace

TForm1Accessible::TForm1Accessible(TForm1* form) : QAccessibleWidget(form, QAccessible::Window) {}

void nameControlsForListeners(TForm1& form)
{
    form.FileListBox1->setAccessibleName(QStringLiteral("Dosyalar"));
    form.DirectoryListBox1->setAccessibleName(QStringLiteral("Klasörler"));
    form.DriveComboBox1->setAccessibleName(QStringLiteral("Sürücü"));
    // The label names the box and is read with it.
    form.Label1->setBuddy(form.SpinEdit1);
    // Each button is named for the state it shows the glyph in.
    form.SpeedButton1->setAccessibleName(QStringLiteral("Normal"));
    form.SpeedButton2->setAccessibleName(QStringLiteral("Devre dışı"));
    form.SpeedButton3->setAccessibleName(QStringLiteral("Basılı"));
    // The picture is the preview; the panel only frames it and goes unnamed,
    // so that a listener hears "Önizleme" once where it stands.
    form.Image1->setAccessibleName(QStringLiteral("Önizleme"));
    // Readers pass over a menu without a name as mere layout; this one is the
    // window's own.
    form.PopupMenu1->setAccessibleName(form.windowTitle());
    announceMenuOnOpening(form.PopupMenu1);
}

void describePicksForListeners(TForm1& form)
{
    form.FileListBox1->setPickDescriber(
        [&form](bool failed) { return describePick(form, failed); });
}
