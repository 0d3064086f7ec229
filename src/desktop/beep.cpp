// SPDX-License-Identifier: MIT
#include "desktop/beep.h"

#include <QApplication>

namespace {
int g_beeps = 0;
}

void beep()
{
    // Counted here, so a beep the system keeps silent counts too.
    ++g_beeps;
    QApplication::beep();
}

int beepCount()
{
    return g_beeps;
}
