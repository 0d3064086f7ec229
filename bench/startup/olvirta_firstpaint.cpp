// SPDX-License-Identifier: MIT
// The program's own start-up, with the first-paint probe.
#include "app/olvirtaapplication.h"
#include "app/startup.h"
#include "firstpaintprobe.h"

int main(int argc, char** argv)
{
    OlvirtaApplication app(argc, argv);
    FirstPaintProbe probe;
    return runOlvirta(app);
}
