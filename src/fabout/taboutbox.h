#pragma once

#include <QDialog>

// The About dialog: the program's name, the maker's notice and two figures of
// the machine taken once at start-up.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Runs once, right after the dialog is built, and fills in the figures.
    void FormCreate(QObject* Sender);
};
