// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The application object: the program's look, fonts and icon. It hands the
// error box to the code that reports failures (platform/failures.h); no failure
// travels through its delivery of events. Of the command line it reads the
// program's name only.
class OlvirtaApplication : public QApplication {
    Q_OBJECT
public:
    OlvirtaApplication(int& argc, char** argv);

    // The title shown on the task bar and as the caption of the error box.
    QString title() const { return applicationName(); }
    void setTitle(const QString& title) { setApplicationName(title); }
};
