// SPDX-License-Identifier: MIT
#include "main/tform1.h"

#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"
#include "desktop/formscaling.h"
#include "desktop/windowplacement.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "graphics/bitmapreader.h"
#include "main/tform1accessible.h"
#include "main/tpanel.h"
#include "platform/failures.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

namespace {

// Outer size of the window, frame and title bar included, at the design scale.
constexpr QSize kDesignOuterSize(591, 308);
// One click on a scroll arrow moves this many pixels.
constexpr int kScrollStep = 8;

template <typename Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Olvirta"));
    setFont(formFont());
    setBackgroundRole(QPalette::Button);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->horizontalScrollBar()->setSingleStep(kScrollStep);
    m_scrollArea->verticalScrollBar()->setSingleStep(kScrollStep);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    // Made inside the scroll area from the start, so that the controls lay out
    // their text in the window's font only, never first in the application's.
    m_client = new QWidget(m_scrollArea->viewport());
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->setBackgroundRole(QPalette::Button);
    m_client->setAutoFillBackground(true);

    createControls();
    createPopupMenu();
    bindEvents();
    chainTabOrder();
    nameControlsForListeners(*this);
    describePicksForListeners(*this);
    scaleForScreen();

    // Scroll bars appear once the client area is smaller than the controls reach.
    const QRect reach = m_client->childrenRect();
    m_client->setMinimumSize(reach.right() + 1, reach.bottom() + 1);
    m_scrollArea->setWidget(m_client);

    // Right-clicks belong to the window's popup menu everywhere, the scroll
    // bars included, so no control opens a menu of its own.
    for (QWidget* widget : findChildren<QWidget*>()) {
        widget->setContextMenuPolicy(Qt::PreventContextMenu);
    }

    new FirstShowPlacement(this, m_outerSize);
    qApp->installEventFilter(this);
}

void TForm1::createControls()
{
    // Created in the order of the layout, which is also the order in which the
    // browsing controls read their folder when the window is first shown.
    Label1 =
        place(new QLabel(QStringLiteral("Glyphs Sayısı :"), m_client), "Label1", 412, 224, 88, 19);
    Label1->setFont(pixelFont(QStringLiteral("Times New Roman"), 16));

    FileListBox1 = place(new TFileListBox(m_client), "FileListBox1", 200, 10, 180, 247);
    FileListBox1->setMask(QStringLiteral("*.bmp"));
    FileListBox1->setItemHeight(13);

    DirectoryListBox1 =
        place(new TDirectoryListBox(m_client), "DirectoryListBox1", 15, 10, 180, 223);
    DirectoryListBox1->setFileList(FileListBox1);
    DirectoryListBox1->setItemHeight(16);

    DriveComboBox1 = place(new TDriveComboBox(m_client), "DriveComboBox1", 15, 238, 180, 19);
    DriveComboBox1->setDirList(DirectoryListBox1);

    SpinEdit1 = place(new TSpinEdit(m_client), "SpinEdit1", 504, 224, 49, 22);
    SpinEdit1->setMinValue(1);
    SpinEdit1->setMaxValue(4);
    SpinEdit1->setValue(2);

    GroupBox1 = place(new QGroupBox(QStringLiteral("Resmin butonlar üzerindeki hali "), m_client),
                      "GroupBox1", 390, 117, 170, 73);
    GroupBox1->setFocusPolicy(Qt::NoFocus);

    SpeedButton1 = place(new TSpeedButton(GroupBox1), "SpeedButton1", 15, 25, 35, 35);
    SpeedButton1->setNumGlyphs(2);

    SpeedButton2 = place(new TSpeedButton(GroupBox1), "SpeedButton2", 67, 25, 35, 35);
    SpeedButton2->setEnabled(false);
    SpeedButton2->setNumGlyphs(2);

    SpeedButton3 = place(new TSpeedButton(GroupBox1), "SpeedButton3", 119, 25, 35, 35);
    SpeedButton3->setAllowAllUp(true);
    SpeedButton3->setGroupIndex(1);
    SpeedButton3->setDown(true);
    SpeedButton3->setNumGlyphs(2);

    Panel1 = place(new TPanel(m_client), "Panel1", 390, 10, 170, 90);
    Image1 = place(new TImage(Panel1), "Image1", 10, 10, 150, 70);
}

TForm1::~TForm1()
{
    // The base class closes the window after this, which moves the focus and
    // can end an edit of the number box; this window's handlers must not run
    // on it then.
    FileListBox1->OnClick = nullptr;
    SpinEdit1->OnChange = nullptr;
}

void TForm1::createPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    k1 = PopupMenu1->addAction(QStringLiteral("Çıkış"));
    k1->setObjectName(QStringLiteral("k1"));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    ProgramHakknda1 = PopupMenu1->addAction(QStringLiteral("Program Hakkında..."));
    ProgramHakknda1->setObjectName(QStringLiteral("ProgramHakknda1"));
}

void TForm1::bindEvents()
{
    FileListBox1->OnClick = [this](QObject* sender) { FileListBox1Click(sender); };
    SpinEdit1->OnChange = [this](QObject* sender) { SpinEdit1Change(sender); };
    // Queued, so that a command runs once the menu has closed; its failure is
    // reported here and never unwinds through the signal.
    connect(
        k1, &QAction::triggered, this, [this] { runReportingFailure([this] { k1Click(k1); }); },
        Qt::QueuedConnection);
    connect(
        ProgramHakknda1, &QAction::triggered, this,
        [this] { runReportingFailure([this] { ProgramHakknda1Click(ProgramHakknda1); }); },
        Qt::QueuedConnection);
}

void TForm1::chainTabOrder()
{
    QWidget::setTabOrder(FileListBox1, DirectoryListBox1);
    QWidget::setTabOrder(DirectoryListBox1, DriveComboBox1);
    QWidget::setTabOrder(DriveComboBox1, SpinEdit1);
}

QList<QWidget*> TForm1::controls() const
{
    return {Label1,       FileListBox1, DirectoryListBox1, DriveComboBox1, SpinEdit1, GroupBox1,
            SpeedButton1, SpeedButton2, SpeedButton3,      Panel1,         Image1};
}

void TForm1::scaleForScreen()
{
    setFont(fontForPrimaryScreen(font()));
    const int measured = measuredTextHeight(font());
    scaleControls(controls(), measured);
    m_outerSize = QSize(scaleRounded(kDesignOuterSize.width(), measured, kDesignTextHeight),
                        scaleRounded(kDesignOuterSize.height(), measured, kDesignTextHeight));
    resize(m_outerSize);
    fitLabelToItsPlace();
    fitGroupBoxCaptionToItsFrame();
}

void TForm1::fitLabelToItsPlace()
{
    // The caption runs wider in this serif face than the place the layout gives
    // it, and would end under the number box; narrowed to that place, it shows
    // whole. Then the label takes the size of its text.
    Label1->setFont(fontFittedToWidth(Label1->font(), Label1->text(), Label1->width()));
    Label1->adjustSize();
}

void TForm1::fitGroupBoxCaptionToItsFrame()
{
    // The style sets the caption in from the frame's left end by a fixed
    // margin, while the frame grows with the layout and the text with the
    // face's hinting: at some densities (120 pixels per inch) the caption would
    // run over the frame's right end. Narrowed just enough, it ends inside the
    // frame, clear of its edge, as it does at 96.
    QStyleOptionGroupBox option;
    option.initFrom(GroupBox1);
    option.text = GroupBox1->title();
    option.textAlignment = GroupBox1->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect caption = GroupBox1->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, GroupBox1);
    const int edge =
        GroupBox1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, GroupBox1);
    const int room = GroupBox1->width() - caption.left() - edge - 1;
    // The blank the caption ends with draws nothing.
    const QFont fitted = fontFittedToWidth(GroupBox1->font(), GroupBox1->title().trimmed(), room);
    if (fitted != GroupBox1->font()) {
        GroupBox1->setFont(fitted);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The popup opens on the release of the right button over any control of
    // this window, disabled ones included (their parents receive the event).
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (mouse->button() != Qt::RightButton || widget == nullptr || widget->window() != this) {
        return false;
    }
    // A release travels up the chain of parents; the menu opens at the first.
    if (PopupMenu1->isVisible()) {
        return false;
    }
    PopupMenu1->popup(mouse->globalPosition().toPoint());
    return false;
}

void TForm1::FileListBox1Click(QObject* /*Sender*/)
{
    // Each target opens the file anew, in this order; the first failure ends the
    // command and what the steps before it did stays. A target that finds the
    // very file the one before it decoded, unchanged, takes its pixels instead
    // of decoding them again. Nothing is shared beyond this one pick.
    // The selection cannot change while the command runs: one path for all four.
    const QByteArray path = FileListBox1->SelectedPath();
    SharedDecode shared;
    Image1->Picture().LoadFromFile(path, &shared);
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        button->Glyph().LoadFromFile(path, &shared);
    }
}

void TForm1::SpinEdit1Change(QObject* /*Sender*/)
{
    // Handed on unchanged; the buttons decide what a count outside 1..4 means.
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        button->setNumGlyphs(SpinEdit1->Value());
    }
}

void TForm1::k1Click(QObject* /*Sender*/)
{
    close();
}

void TForm1::ProgramHakknda1Click(QObject* /*Sender*/)
{
    if (m_aboutBox != nullptr) {
        m_aboutBox->exec();
    }
}
