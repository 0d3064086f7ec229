// SPDX-License-Identifier: MIT
#include "app/olvirtaapplication.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    OlvirtaApplication app(argc, argv);
    return exitCodeOfStartup([&app] { return runOlvirta(app); });
}
