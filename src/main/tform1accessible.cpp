// SPDX-License-Identifier: MIT
#include "main/tform1accessible.h"

#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "main/tform1.h"
#include "main/tpanel.h"

#include <QLabel>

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
    form.Panel1->setAccessibleName(QStringLiteral("Önizleme"));
    form.Image1->setAccessibleName(QStringLiteral("Önizleme resmi"));
}
