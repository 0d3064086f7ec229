// SPDX-License-Identifier: MIT
// For reference: the minimal window with one line of text, which makes Qt load its
// font database before the first paint.
#include "firstpaintprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    QWidget window;
    window.resize(591, 308);
    auto* label = new QLabel(QStringLiteral("Glyphs Sayısı :"), &window);
    label->move(412, 224);
    window.show();
    return app.exec();
}
