// SPDX-License-Identifier: MIT
// Both windows on screens of other pixel densities (the density comes from
// QT_FONT_DPI, set per run by CTest): the font grows by dpi / 96, then every
// place and size by the measured text height / 13, and pictures keep one
// screen pixel per bitmap pixel.

#include "bmpwriter.h"
#include "browser/tfilelistbox.h"
#include "desktop/formscaling.h"
#include "fabout/taboutbox.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "main/tform1.h"
#include "testapp.h"

#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

using namespace bmpwriter;

namespace {

struct Expected {
    int dpi;
    int fontPixels;    // the window font, 11 pixels at 96 dpi
    int textHeight;    // "0" measured in that font
    QSize outerSize;   // the main window, 591 x 308 at 96 dpi
    QRect fileList;    // FileListBox1, (200, 10, 180, 247) at 96 dpi
    QSize aboutClient; // the About box, 343 x 266 at 96 dpi
};

// Worked out by hand from the rule, not by the code under test.
const Expected kExpected[] = {
    {96, 11, 13, {591, 308}, {200, 10, 180, 247}, {343, 266}},
    {108, 12, 14, {636, 332}, {215, 11, 194, 266}, {369, 286}},
    {120, 14, 16, {727, 379}, {246, 12, 222, 304}, {422, 327}},
    {144, 17, 20, {909, 474}, {308, 15, 277, 380}, {528, 409}},
    {168, 19, 22, {1000, 521}, {338, 17, 305, 418}, {580, 450}},
    {192, 22, 25, {1137, 592}, {385, 19, 346, 475}, {660, 512}},
};

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The number of pixels of `colour` in `image`, and the rectangle around them.
struct ColourPatch {
    int count = 0;
    QRect bounds;
};

ColourPatch patchOf(const QImage& image, QRgb colour)
{
    ColourPatch patch;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                ++patch.count;
                patch.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return patch;
}

// A 32 x 16 strip: a red 16 x 16 cell, then a blue one. The glyph buttons take
// the colour of the bottom-left pixel for transparent, so that one is white.
QByteArray writeStrip(const QString& path)
{
    BmpFile file;
    file.width = 32;
    file.height = 16;
    std::vector<std::uint32_t> row(16, 0xff0000);
    row.insert(row.end(), 16, 0x0000ff);
    std::vector<Bytes> rows(16, bgrRow(row)); // bottom-up
    row[0] = 0xffffff;
    rows[0] = bgrRow(row);
    file.pixels = paddedRows(rows);
    const QByteArray native = QFile::encodeName(path);
    if (!writeFile(native.toStdString(), file.bytes())) {
        return {};
    }
    return native;
}

QImage screenPixelsOf(QWidget* widget)
{
    // grab() gives the widget as the screen shows it, in device pixels.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestScaling : public QObject {
    Q_OBJECT
private:
    Expected m_expected{};
    int scaled(int designPixels) const
    {
        return scaleRounded(designPixels, m_expected.textHeight, kDesignTextHeight);
    }

private slots:
    void initTestCase()
    {
        const int dpi = qEnvironmentVariableIsSet("QT_FONT_DPI")
                            ? qEnvironmentVariableIntValue("QT_FONT_DPI")
                            : kDesignPixelsPerInch;
        const auto row = std::find_if(std::begin(kExpected), std::end(kExpected),
                                      [dpi](const Expected& e) { return e.dpi == dpi; });
        QVERIFY2(row != std::end(kExpected), "no expected values for this QT_FONT_DPI");
        m_expected = *row;
    }

    void mainWindowFollowsTheRule()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.font().pixelSize(), m_expected.fontPixels);
        QCOMPARE(QFontMetrics(form.font()).height(), m_expected.textHeight);
        QTRY_COMPARE(form.frameGeometry().size(), m_expected.outerSize);
        QCOMPARE(form.FileListBox1->geometry(), m_expected.fileList);
        QCOMPARE(form.SpinEdit1->geometry(),
                 QRect(scaled(504), scaled(224), scaled(49), scaled(22)));

        // Centred on the whole screen by the outer size, or at 0 where it does not fit.
        const QSize screen = form.screen()->geometry().size();
        const QPoint centred(std::max(0, (screen.width() - m_expected.outerSize.width()) / 2),
                             std::max(0, (screen.height() - m_expected.outerSize.height()) / 2));
        QTRY_COMPARE(form.frameGeometry().topLeft(), centred);
    }

    void labelShowsItsWholeCaptionLeftOfTheNumberBox()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QLabel* label = form.Label1;
        const QString caption = QStringLiteral("Glyphs Sayısı :");
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->pos(), QPoint(scaled(412), scaled(224)));
        QCOMPARE(label->font().pixelSize(), scaled(16));
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Serif"));

        // The text fills the layout's width and no more; the label holds all of
        // it and ends before the number box begins.
        const QFontMetrics metrics(label->font());
        const int layoutWidth = scaled(88);
        const int textWidth = metrics.horizontalAdvance(caption);
        QVERIFY2(textWidth <= layoutWidth && textWidth >= layoutWidth * 9 / 10,
                 qPrintable(
                     QStringLiteral("text %1 px wide, layout %2").arg(textWidth).arg(layoutWidth)));
        QVERIFY(metrics.boundingRect(caption).right() < label->width());
        QVERIFY(label->width() >= textWidth);
        QVERIFY(label->geometry().right() < form.SpinEdit1->x());

        // The colon is painted: ink in the label's last few columns.
        const QImage painted = screenPixelsOf(form.Label1);
        const QRgb background = painted.pixel(painted.width() - 1, 0);
        bool inkAtTheEnd = false;
        for (int x = textWidth - scaled(4); x < painted.width(); ++x) {
            for (int y = 0; y < painted.height(); ++y) {
                inkAtTheEnd = inkAtTheEnd || painted.pixel(x, y) != background;
            }
        }
        QVERIFY(inkAtTheEnd);
    }

    void groupBoxCaptionInsideItsFrame()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QGroupBox* box = form.GroupBox1;
        QCOMPARE(box->title(), QStringLiteral("Resmin butonlar üzerindeki hali "));
        // The caption's dark pixels, in the band along the box's top edge, stop
        // before the frame's right edge (its last two columns) with a column
        // to spare, as at 96.
        const QImage painted = screenPixelsOf(box);
        const int band = QFontMetrics(box->font()).height();
        int captionEnd = -1;
        for (int y = 0; y < band; ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                if (qGray(painted.pixel(x, y)) < 100) {
                    captionEnd = std::max(captionEnd, x);
                }
            }
        }
        QVERIFY2(captionEnd >= box->width() / 2 && captionEnd <= box->width() - 4,
                 qPrintable(QStringLiteral("caption ends at %1 in a box %2 wide")
                                .arg(captionEnd)
                                .arg(box->width())));
    }

    void aboutBoxFollowsTheRule()
    {
        TAboutBox box;
        QCOMPARE(box.size(), m_expected.aboutClient);
        QCOMPARE(QFontMetrics(box.font()).height(), m_expected.textHeight);
    }

    void picturesKeepOneScreenPixelPerBitmapPixel()
    {
        QTemporaryDir dir;
        const QByteArray strip = writeStrip(dir.filePath(QStringLiteral("strip.bmp")));
        QVERIFY(!strip.isEmpty());
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Image1->Picture().LoadFromFile(strip);
        form.SpeedButton1->Glyph().LoadFromFile(strip);

        const QImage preview = screenPixelsOf(form.Image1);
        const ColourPatch red = patchOf(preview, kRed);
        const ColourPatch blue = patchOf(preview, kBlue);
        QCOMPARE(red.count, 16 * 16 - 1);
        QCOMPARE(red.bounds, QRect(0, 0, 16, 16));
        QCOMPARE(blue.count, 16 * 16);
        QCOMPARE(blue.bounds, QRect(16, 0, 16, 16));

        // Two cells: the up button shows the red one, its corner transparent.
        const ColourPatch glyph = patchOf(screenPixelsOf(form.SpeedButton1), kRed);
        QCOMPARE(glyph.count, 16 * 16 - 1);
        QCOMPARE(glyph.bounds.size(), QSize(16, 16));
    }
};

OLVIRTA_TEST_MAIN(TestScaling)
#include "tst_scaling.moc"
