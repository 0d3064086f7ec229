// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "app/errorbox.h"
#include "app/olvirtaapplication.h"
#include "fabout/taboutbox.h"
#include "main/tform1.h"
#include "platform/thousandsseparator.h"

#include <QMessageBox>

int runOlvirta(OlvirtaApplication& app)
{
    app.setTitle(QStringLiteral("Olvirta"));
    // Taken once, before any window, and used for every figure of the run.
    readThousandsSeparator();

    // The first window made is the main one: closing it ends the program.
    TForm1 form1;
    // Hidden until the About command; its labels measure their text then. A
    // dialog of the main window for the window manager, which keeps the two
    // together: minimising the About box minimises the main window with it, and
    // no disabled main window stays on screen without its dialog.
    TAboutBox aboutBox(&form1, TAboutBox::TextMeasuring::WhenFirstShown);
    ErrorBox::guard([&aboutBox] { aboutBox.FormCreate(&aboutBox); });
    form1.setAboutBox(&aboutBox);

    // The browsing controls read the start folder as the window is first shown.
    form1.show();
    return app.exec();
}

int exitCodeOfStartup(const std::function<int()>& start)
{
    try {
        return start();
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("Application Error"),
                              ErrorBox::messageOf(std::current_exception()));
        return 1;
    }
}
