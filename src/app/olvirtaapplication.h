// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The application object: the program's look, fonts and icon, and the guard
// around the delivery of every event, which hands escaping failures to the error
// box so that the event loop goes on.
class OlvirtaApplication : public QApplication {
    Q_OBJECT
public:
    OlvirtaApplication(int& argc, char** argv);

    // The title shown on the task bar and as the caption of the error box.
    QString title() const { return applicationName(); }
    void setTitle(const QString& title) { setApplicationName(title); }

    bool notify(QObject* receiver, QEvent* event) override;
};
