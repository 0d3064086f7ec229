// SPDX-License-Identifier: MIT
#include "app/olvirtaapplication.h"
#include "app/startup.h"
#include "app/windowsystem.h"

int main(int argc, char** argv)
{
    OlvirtaApplication app(argc, argv);
    const int exitCode = exitCodeOfStartup([&app] { return runOlvirta(app); });
    endBeforeWindowSystemTeardown(exitCode);
    return exitCode;
}
