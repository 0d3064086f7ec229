// SPDX-License-Identifier: MIT
#include "app/olvirtaapplication.h"

#include "app/accessiblefactory.h"
#include "app/errorbox.h"
#include "app/qttranslations.h"
#include "app/windowsystem.h"
#include "desktop/fonts.h"
#include "platform/failures.h"

#include "olvirta.xpm"

#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>
#include <algorithm>

namespace {

int& connectingToWindowSystem(int& argc)
{
    // The program takes no arguments. Qt reads options of its own from them
    // (-reverse, -geometry, -name, -style, -platform and more), so it gets the
    // program's name alone, and the environment chooses the window system.
    argc = std::min(argc, 1);
    beginWindowSystemConnection();
    return argc;
}

} // namespace

OlvirtaApplication::OlvirtaApplication(int& argc, char** argv)
    : QApplication(connectingToWindowSystem(argc), argv)
{
    endWindowSystemConnection();
    // The desktop entry that starts the program (olvirta.desktop): Wayland
    // compositors take this name as the windows' app id and match them to the
    // entry by it, as X11 desktops do by the window class.
    setDesktopFileName(QStringLiteral("olvirta"));
    // The classic look: two-pixel 3-D frames drawn from the palette's roles.
    setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    registerFontSubstitutes();
    // Compiled in: no image reader to look up at start-up.
    setWindowIcon(QIcon(QPixmap(olvirta_xpm)));
    loadQtTranslations(*this);
    installAccessibleInterfaces();
    setFailureReporter(ErrorBox::report);
}
