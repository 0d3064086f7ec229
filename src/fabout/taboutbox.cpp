// SPDX-License-Identifier: MIT
#include "fabout/taboutbox.h"

#include "desktop/fonts.h"
#include "desktop/formscaling.h"
#include "desktop/frameextents.h"
#include "desktop/systemcolours.h"
#include "desktop/windowplacement.h"
#include "fabout/tbevel.h"
#include "fabout/tbutton.h"
#include "fabout/tlabel.h"
#include "platform/machinefigures.h"
#include "platform/numberformat.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QWindow>

#include "fabout/programicon.xpm"

namespace {

constexpr QSize kDesignClientSize(343, 266);

// What exec() returns: closed by the button (or Enter), or closed any other way.
constexpr int kClosedByButton = 1;
constexpr int kClosedOtherwise = 2;

constexpr int kBytesPerMebibyte = 1048576;

const QString kNotice = QStringLiteral("© 2024 Olvirta Ekibi");

} // namespace

TAboutBox::TAboutBox(QWidget* parent, TextMeasuring textMeasuring)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Olvirta Hakkında..."));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Laid out for 96 pixels per inch and a 13-pixel text height; other screens
    // get the layout multiplied by the measured text height / 13.
    setFont(fontForPrimaryScreen(formFont()));
    m_textHeight = measuredTextHeight(font());

    createControls(textMeasuring);
    setFixedSize(scaled(kDesignClientSize.width()), scaled(kDesignClientSize.height()));

    // No icon in the title bar: a transparent one stands in for the
    // application's, which every window would show otherwise.
    QPixmap noIcon(32, 32);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));

    // The fixed size is the client area's; the frame is whatever the window
    // manager adds.
    new FirstShowPlacement(this, std::nullopt);
}

int TAboutBox::scaled(int designPixels) const
{
    return scaleRounded(designPixels, m_textHeight, kDesignTextHeight);
}

void TAboutBox::createControls(TextMeasuring textMeasuring)
{
    const auto newLabel = [this, textMeasuring] {
        auto* label = new TLabel(this);
        label->setMeasuringHeld(textMeasuring == TextMeasuring::WhenFirstShown);
        return label;
    };
    const auto place = [this](auto* control, const char* name, int left, int top, int width,
                              int height) {
        control->setObjectName(QString::fromLatin1(name));
        // Edges are scaled rather than sizes, so that edges shared in the
        // layout (x = 205 for the captions) stay shared.
        const int x = scaled(left);
        const int y = scaled(top);
        control->setGeometry(x, y, scaled(left + width) - x, scaled(top + height) - y);
        return control;
    };
    QFont titleFont = pixelFont(QStringLiteral("Times New Roman"), scaled(24));
    titleFont.setBold(true);
    const QFont noticeFont = pixelFont(QStringLiteral("MS Sans Serif"), scaled(13));
    QFont webFont = font();
    webFont.setUnderline(true);

    // Made in painting order: each one paints over those before it.
    Label1 = place(newLabel(), "Label1", 74, 31, 251, 26);
    Label1->setFont(titleFont);
    Label1->setTextColour(clWhite);
    Label1->setCaption(QStringLiteral("Olvirta"));

    ProgramIcon = place(new QLabel(this), "ProgramIcon", 15, 30, 32, 32);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(programicon_xpm));
    ProgramIcon->setAccessibleName(QStringLiteral("Program simgesi"));

    // The blue title over the white one, 2 pixels left and 1 up: a white edge
    // shows along its lower right.
    ProductName = place(newLabel(), "ProductName", 72, 30, 251, 26);
    ProductName->setFont(titleFont);
    ProductName->setTextColour(clBlue);
    ProductName->setTransparent(true);
    ProductName->setCaption(QStringLiteral("Olvirta"));

    Copyright = place(newLabel(), "Copyright", 122, 72, 138, 16);
    Copyright->setFont(noticeFont);
    Copyright->setTextColour(clLime);
    Copyright->setCaption(kNotice);

    web = place(newLabel(), "web", 88, 147, 229, 13);
    // Before anything fits the label to its (still empty) text: it breaks
    // within the width of its place.
    web->setWordWrap(true);
    web->setFont(webFont);
    web->setTextColour(clBlue);
    web->setCaption(QStringLiteral("http://www.example.org/olvirta"));

    Bevel1 = place(new TBevel(this, BevelCut::Lowered), "Bevel1", 85, 167, 240, 2);

    Memory = place(newLabel(), "Memory", 215, 195, 34, 13);
    Memory->setCaption(QStringLiteral("Memory"));

    Bosyer = place(newLabel(), "Bosyer", 215, 175, 34, 13);
    Bosyer->setCaption(QStringLiteral("Bosyer"));

    // Right-justified: whatever their width, they end at x = 205.
    Label2 = place(newLabel(), "Label2", 88, 175, 117, 13);
    Label2->setAlignment(TLabel::Alignment::RightJustify);
    Label2->setCaption(QStringLiteral("Sürücünüzdeki Boş Yer :"));

    Label3 = place(newLabel(), "Label3", 113, 195, 92, 13);
    Label3->setAlignment(TLabel::Alignment::RightJustify);
    Label3->setCaption(QStringLiteral("Kullanılabilir Bellek :"));

    // Each figure is read with the caption beside it.
    Label2->setBuddy(Bosyer);
    Label3->setBuddy(Memory);

    Label4 = place(newLabel(), "Label4", 133, 129, 114, 13);
    Label4->setCaption(QStringLiteral("olvirta@example.org"));

    // The notice in the text colour over the lime one, 1 pixel left and 1 up.
    Label5 = place(newLabel(), "Label5", 121, 71, 138, 16);
    Label5->setFont(noticeFont);
    Label5->setTransparent(true);
    Label5->setCaption(kNotice);

    OKButton = place(new TButton(QStringLiteral("Tamam"), this), "OKButton", 260, 230, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, [this] { done(kClosedByButton); });
}

void TAboutBox::FormCreate(QObject* /*Sender*/)
{
    const MachineQueries& queries = machineQueries();

    // Exact in floating point: the fraction is a whole number of 1024ths.
    const double kilobytes = static_cast<double>(queries.totalPhysicalMemory()) * (1.0 / 1024.0);
    Memory->setCaption(formatFloat(uR"(#,###" KB")", kilobytes));

    // Truncates toward zero, so a failed query (-1) shows as 0.
    const std::int64_t megabytes = queries.freeBytesOfCurrentVolume() / kBytesPerMebibyte;
    Bosyer->setCaption(formatFloat(uR"(###,###" MB")", static_cast<double>(megabytes)));
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Made now, not yet mapped: the window manager reads the frame's functions
    // as it maps the window.
    if (const QWindow* handle = windowHandle()) {
        announceDialogFrame(*handle);
    }
    QDialog::showEvent(event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // No control cancels this dialog.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
            0) {
            OKButton->click();
        }
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TAboutBox::closeEvent(QCloseEvent* event)
{
    // The title bar's close button, Alt+F4 and the window menu's Close.
    if (isVisible()) {
        done(kClosedOtherwise);
    }
    event->accept();
}
