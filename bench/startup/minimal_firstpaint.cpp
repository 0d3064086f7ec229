// SPDX-License-Identifier: MIT
// The floor: the least a Qt Widgets program does to show an empty 591 x 308 window.
#include "firstpaintprobe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    QWidget window;
    window.resize(591, 308);
    window.show();
    return app.exec();
}
