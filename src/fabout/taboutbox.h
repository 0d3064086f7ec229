// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class TBevel;
class TButton;
class TLabel;

// The About dialog: the program's name, the maker's notice and two figures of
// the machine taken once at start-up.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // When the labels measure their text: at once, or at the first showing, which
    // spares a start-up that builds the dialog hidden the loading of its faces.
    enum class TextMeasuring { AtOnce, WhenFirstShown };

    explicit TAboutBox(QWidget* parent = nullptr,
                       TextMeasuring textMeasuring = TextMeasuring::AtOnce);

    // The controls in the order they are made, which is also the order in which
    // they paint; the dialog owns them.
    TLabel* Label1;
    QLabel* ProgramIcon;
    TLabel* ProductName;
    TLabel* Copyright;
    TLabel* web;
    TBevel* Bevel1;
    TLabel* Memory;
    TLabel* Bosyer;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TButton* OKButton;

    // Runs once, right after the dialog is built, and fills in the figures.
    void FormCreate(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls(TextMeasuring textMeasuring);
    int scaled(int designPixels) const;

    int m_textHeight;
};
