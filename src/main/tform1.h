// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TImage;
class TPanel;
class TSpeedButton;
class TSpinEdit;

// The main window: the folder and file browser on the left, the preview and the
// three glyph buttons on the right, a popup menu with Exit and About.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, in the order the window declares them; the window owns them.
    TFileListBox* FileListBox1;
    TDirectoryListBox* DirectoryListBox1;
    TDriveComboBox* DriveComboBox1;
    TSpinEdit* SpinEdit1;
    QLabel* Label1;
    QMenu* PopupMenu1;
    QAction* k1;
    QAction* N1;
    QAction* ProgramHakknda1;
    QGroupBox* GroupBox1;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TPanel* Panel1;
    TImage* Image1;

    void FileListBox1Click(QObject* Sender);
    void SpinEdit1Change(QObject* Sender);
    void k1Click(QObject* Sender);
    void ProgramHakknda1Click(QObject* Sender);

    // The dialog that the About command shows, modally; this window only shows it.
    void setAboutBox(QDialog* aboutBox) { m_aboutBox = aboutBox; }

    // The surface that holds the controls; it scrolls as a whole when the window
    // is smaller than the layout.
    QWidget* clientArea() const { return m_client; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createPopupMenu();
    void bindEvents();
    void chainTabOrder();
    void scaleForScreen();
    void fitLabelToItsPlace();
    void fitGroupBoxCaptionToItsFrame();
    QList<QWidget*> controls() const;

    QScrollArea* m_scrollArea;
    QWidget* m_client;
    QDialog* m_aboutBox = nullptr;
    QSize m_outerSize;
};
