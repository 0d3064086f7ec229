// SPDX-License-Identifier: MIT
#include "glyph/statepictures.h"
#include "platform/exceptions.h"
#include "teststrips.h"

#include <QTest>

namespace {

// Both calls of makeStatePicture below pass these colours, so a row can expect a face, highlight
// or shadow pixel by name.
const FaceColours kColours{kFace, kHighlight, kShadow};

// A pixel of a finished picture that is transparent.
constexpr QRgb kTransparent = 0;

// A colour-table strip: index 0 everywhere but at `ink`, which gets index 1.
QImage indexed(QImage::Format format, int width, int height, QList<QRgb> table, QList<QPoint> ink)
{
    // A new QImage holds undefined pixels, hence the fill. The colour table has to be set before
    // setPixel, because for these formats setPixel takes an index and rejects one that the table
    // does not cover.
    QImage strip(width, height, format);
    strip.setColorTable(table);
    strip.fill(0);
    for (const QPoint& at : ink) {
        strip.setPixel(at, 1);
    }
    return strip;
}

} // namespace

// The data tables below carry ButtonState values in a QVariant, which needs a metatype. The macro
// has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(ButtonState)

class TestStatePictures : public QObject {
    Q_OBJECT
private slots:
    void cellOfEachState_data()
    {
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<QList<int>>("cells"); // up, disabled, pressed, held down
        // -1 says that the strip has no cell for the state. Only a disabled button gets it; the
        // other states fall back to cell 0. The one-cell disabled rows of pictures_data show what
        // is drawn instead.
        QTest::newRow("1 cell") << 1 << QList<int>{0, -1, 0, 0};
        QTest::newRow("2 cells") << 2 << QList<int>{0, 1, 0, 0};
        QTest::newRow("3 cells") << 3 << QList<int>{0, 1, 2, 0};
        QTest::newRow("4 cells") << 4 << QList<int>{0, 1, 2, 3};
    }
    void cellOfEachState()
    {
        QFETCH(int, numGlyphs);
        QFETCH(QList<int>, cells);
        // The order has to match the one named beside the "cells" column, since the two lists are
        // compared place by place.
        const QList<int> actual{cellOfState(ButtonState::Up, numGlyphs),
                                cellOfState(ButtonState::Disabled, numGlyphs),
                                cellOfState(ButtonState::Pressed, numGlyphs),
                                cellOfState(ButtonState::HeldDown, numGlyphs)};
        QCOMPARE(actual, cells);
    }

    void stripTransparentColour_data()
    {
        QTest::addColumn<QImage>("strip");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<QRgb>("colour");
        // Rows count from the top, so in a strip 4 high the bottom-left pixel is (0, 3). The teal
        // at (0, 0) catches a function that reads the top-left instead.
        QTest::newRow("direct colour, bottom-left pixel")
            << filled({8, 4}, kBlue, {{{0, 3}, kRed}, {{0, 0}, kTeal}}) << 24 << kRed;
        // The corner holds index 1, and table entry 1 is teal. Returning the raw index would give
        // 1, not a colour.
        QTest::newRow("colour table gives the entry's colour")
            << indexed(QImage::Format_Indexed8, 8, 4, {kGray, kTeal}, {{0, 3}}) << 8 << kTeal;
        // QImage has no four-bit format, so the strip is held with a byte a pixel and its depth is
        // passed separately. The ink is at (1, 3), which leaves index 0, black, in the corner.
        QTest::newRow("four-bit strip keeps a black corner")
            << indexed(QImage::Format_Indexed8, 8, 4, {kBlack, kRed}, {{1, 3}}) << 4 << kBlack;
        // The corner is index 1, black, and the table has no white at all, so the expected white
        // can only come from the depth of 1.
        QTest::newRow("one-bit strip is white whatever its corner")
            << indexed(QImage::Format_Mono, 8, 4, {kRed, kBlack}, {{0, 3}}) << 1 << kWhite;
        // The strip is filled with alpha 0, while qRgb gives the expected colour alpha 255.
        QTest::newRow("alpha is no part of the colour") << [] {
            QImage strip(2, 2, QImage::Format_ARGB32);
            strip.fill(qRgba(10, 20, 30, 0));
            return strip;
        }() << 32 << qRgb(10, 20, 30);
    }
    void stripTransparentColour()
    {
        QFETCH(QImage, strip);
        QFETCH(int, bitsPerPixel);
        QFETCH(QRgb, colour);
        // The leading :: is needed because this slot hides the free function of the same name.
        QCOMPARE(::stripTransparentColour(strip, bitsPerPixel), colour);
    }

    void stripSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<bool>("valid");
        // The cell width is an integer division: 3 / 4 is 0, which leaves no picture, while 3 / 3
        // in the next row is 1.
        QTest::newRow("3 wide in 4 cells") << QSize(3, 16) << 4 << false;
        QTest::newRow("3 wide in 3 cells") << QSize(3, 16) << 3 << true;
        QTest::newRow("1 wide in 2 cells") << QSize(1, 16) << 2 << false;
        QTest::newRow("1 x 1 in 1 cell") << QSize(1, 1) << 1 << true;
        // 32768 is the greatest height accepted; the next row goes one past it.
        QTest::newRow("32768 high") << QSize(1, 32768) << 1 << true;
        QTest::newRow("32769 high") << QSize(1, 32769) << 1 << false;
    }
    void stripSize()
    {
        QFETCH(QSize, size);
        QFETCH(int, numGlyphs);
        QFETCH(bool, valid);
        const GlyphStrip strip{distinctStrip(size), 24, numGlyphs, distinct(0, size.height() - 1)};
        try {
            // A strip that ought to be refused fails on the line after this one if no exception
            // comes. A good strip that throws fails in the catch block, with the exception's own
            // text.
            const QImage picture = makeStatePicture(strip, ButtonState::Up, kColours);
            QVERIFY2(valid, "made a picture from a strip it cannot be cut into");
            QCOMPARE(picture.size(), QSize(size.width() / numGlyphs, size.height()));
        } catch (const Exception& failure) {
            QVERIFY2(!valid, failure.what());
            QCOMPARE(QString::fromStdString(failure.message()),
                     QStringLiteral("Invalid image size"));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<QImage>("strip");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<ButtonState>("state");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<Pixel>>("pixels");

        // Two cells of four columns each: cell 1 is columns 0-3 and cell 2 is columns 4-7.
        const QImage strip8x4 = distinctStrip({8, 4});
        // Only the bottom-left pixel turns transparent, as no other pixel of a distinct strip
        // shares its colour.
        QTest::newRow("up copies cell 1") << strip8x4 << 24 << 2 << ButtonState::Up << QSize(4, 4)
                                          << QList<Pixel>{{{0, 0}, distinct(0, 0)},
                                                          {{3, 2}, distinct(3, 2)},
                                                          {{3, 3}, distinct(3, 3)},
                                                          {{0, 3}, kTransparent}};
        // 12 / 3 gives cells 4 wide, so cell 3 starts at column 8 and picture pixel (3, 2) comes
        // from strip pixel (11, 2).
        QTest::newRow("pressed with 3 cells copies cell 3")
            << distinctStrip({12, 4}) << 24 << 3 << ButtonState::Pressed << QSize(4, 4)
            << QList<Pixel>{
                   {{0, 0}, distinct(8, 0)}, {{3, 2}, distinct(11, 2)}, {{0, 3}, kTransparent}};
        QTest::newRow("pressed with 2 cells copies cell 1")
            << strip8x4 << 24 << 2 << ButtonState::Pressed << QSize(4, 4)
            << QList<Pixel>{{{1, 1}, distinct(1, 1)}};
        // 50 / 4 is 12, so cell 4 starts at column 3 * 12 = 36 and ends at 47. Columns 48 and 49
        // belong to no cell.
        QTest::newRow("held down with 4 cells copies cell 4, leaving the spare columns")
            << distinctStrip({50, 16}) << 24 << 4 << ButtonState::HeldDown << QSize(12, 16)
            << QList<Pixel>{{{0, 0}, distinct(36, 0)},
                            {{11, 15}, distinct(47, 15)},
                            {{0, 15}, kTransparent}};
        QTest::newRow("held down with 3 cells copies cell 1")
            << distinctStrip({48, 16}) << 24 << 3 << ButtonState::HeldDown << QSize(16, 16)
            << QList<Pixel>{{{5, 5}, distinct(5, 5)}};
        // Cell 3 is columns 8-11 and its corner (8, 3) is red, so the red at (9, 1) becomes
        // transparent too. The strip's own corner is teal, which cell 3 does not contain.
        QTest::newRow("picture transparent by its own bottom-left colour, not the strip's")
            << filled({12, 4}, kBlue, {{{8, 3}, kRed}, {{9, 1}, kRed}, {{0, 3}, kTeal}}) << 24 << 3
            << ButtonState::Pressed << QSize(4, 4)
            << QList<Pixel>{{{0, 3}, kTransparent}, {{1, 1}, kTransparent}, {{2, 2}, kBlue}};
        QTest::newRow("one pixel strip is all transparent")
            << distinctStrip({1, 1}) << 24 << 1 << ButtonState::Up << QSize(1, 1)
            << QList<Pixel>{{{0, 0}, kTransparent}};

        // Cell 2 (columns 4-7): white, gray, red, the strip transparent colour,
        // blue, and a bottom-left of its own.
        const QImage recolourStrip = filled({8, 4}, kBlue,
                                            {{{0, 3}, kTeal},
                                             {{4, 0}, kWhite},
                                             {{5, 0}, kGray},
                                             {{6, 0}, kRed},
                                             {{7, 0}, kTeal},
                                             {{4, 3}, qRgb(1, 2, 3)}});
        // White turns into highlight, gray into shadow and the strip's transparent teal into face;
        // other colours stay. Strip pixel (7, 0) is teal, so picture pixel (3, 0) is face. The
        // cell's own corner colour is then made transparent.
        QTest::newRow("disabled recolours cell 2")
            << recolourStrip << 24 << 2 << ButtonState::Disabled << QSize(4, 4)
            << QList<Pixel>{
                   {{0, 0}, kColours.highlight}, {{1, 0}, kColours.shadow}, {{2, 0}, kRed},
                   {{3, 0}, kColours.face},      {{1, 1}, kBlue},           {{0, 3}, kTransparent}};
        // White is both the strip's transparent colour and the colour that turns into highlight.
        // The transparent colour has to be tested first, so (4, 0) becomes face.
        QTest::newRow("white transparent colour wins over white")
            << filled({8, 4}, kBlue,
                      {{{0, 3}, kWhite}, {{4, 0}, kWhite}, {{5, 0}, kGray}, {{6, 0}, kRed}})
            << 24 << 2 << ButtonState::Disabled << QSize(4, 4)
            << QList<Pixel>{{{0, 0}, kColours.face}, {{1, 0}, kColours.shadow}, {{2, 0}, kRed}};
        QTest::newRow("gray transparent colour wins over gray")
            << filled({8, 4}, kBlue, {{{0, 3}, kGray}, {{4, 0}, kWhite}, {{5, 0}, kGray}}) << 24
            << 2 << ButtonState::Disabled << QSize(4, 4)
            << QList<Pixel>{{{0, 0}, kColours.highlight}, {{1, 0}, kColours.face}};
        // Index 0, red, is in the strip's corner and so is the transparent colour; index 1, white,
        // turns into highlight. The match is on the colours in the table, not on the indices.
        QTest::newRow("colour-table strip recoloured by its entries' colours")
            << indexed(QImage::Format_Indexed8, 8, 4, {kRed, kWhite}, {{4, 0}, {7, 3}}) << 8 << 2
            << ButtonState::Disabled
            << QSize(4, 4)
            // Cell 2's corner is the strip transparent colour, so the face is transparent.
            << QList<Pixel>{{{0, 0}, kColours.highlight},
                            {{1, 0}, kTransparent},
                            {{3, 3}, kColours.highlight}};
        QTest::newRow("disabled with 4 cells uses cell 2")
            << distinctStrip({16, 4}) << 24 << 4 << ButtonState::Disabled << QSize(4, 4)
            << QList<Pixel>{{{0, 0}, distinct(4, 0)}};

        // The black pixel at (5, 5) leaves shadow there and highlight at (6, 6). Pixel (5, 6)
        // stays clear, which shows that the offset is diagonal. Red is not ink at this depth and
        // leaves no mark.
        QTest::newRow("one cell embosses black: shadow in place, highlight right and down")
            << filled({16, 16}, kTeal, {{{5, 5}, kBlack}, {{9, 9}, kRed}}) << 24 << 1
            << ButtonState::Disabled << QSize(16, 16)
            << QList<Pixel>{{{5, 5}, kColours.shadow}, {{6, 6}, kColours.highlight},
                            {{5, 6}, kTransparent},    {{9, 9}, kTransparent},
                            {{10, 10}, kTransparent},  {{0, 15}, kTransparent}};
        // (6, 6) is both the highlight of (5, 5) and ink itself. Shadow has to be painted last to
        // win there.
        QTest::newRow("one cell embossing puts shadow over highlight")
            << filled({16, 16}, kTeal, {{{5, 5}, kBlack}, {{6, 6}, kBlack}}) << 24 << 1
            << ButtonState::Disabled << QSize(16, 16)
            << QList<Pixel>{{{5, 5}, kColours.shadow},
                            {{6, 6}, kColours.shadow},
                            {{7, 7}, kColours.highlight}};
        // The highlight of (15, 3) would fall at (16, 4) and that of (4, 15) at (5, 16), both
        // outside. Running on in memory or wrapping would mark (0, 4) or (5, 0).
        QTest::newRow("one cell embossing cuts at the edges without wrapping")
            << filled({16, 16}, kTeal, {{{15, 3}, kBlack}, {{4, 15}, kBlack}}) << 24 << 1
            << ButtonState::Disabled << QSize(16, 16)
            << QList<Pixel>{{{15, 3}, kColours.shadow},
                            {{0, 4}, kTransparent},
                            {{4, 15}, kColours.shadow},
                            {{5, 0}, kTransparent}};
        const QImage redInk = indexed(QImage::Format_Mono, 16, 16, {kWhite, kRed}, {{5, 5}});
        QTest::newRow("one-bit strip inks every pixel that is not white")
            << redInk << 1 << 1 << ButtonState::Disabled << QSize(16, 16)
            << QList<Pixel>{{{5, 5}, kColours.shadow}, {{6, 6}, kColours.highlight}};
        // The same red pixel as in the row before, now at 8 bits, where it is not ink because it
        // is not black.
        QTest::newRow("deeper strip inks only black")
            << redInk.convertToFormat(QImage::Format_Indexed8) << 8 << 1 << ButtonState::Disabled
            << QSize(16, 16) << QList<Pixel>{{{5, 5}, kTransparent}, {{6, 6}, kTransparent}};
        // Ink at (0, 3) puts shadow in the picture's corner, so shadow is the colour made
        // transparent and (1, 0) vanishes. The face, which is clear in the embossed rows above,
        // stays visible at (3, 3).
        QTest::newRow("black bottom-left makes the shadow transparent")
            << filled({4, 4}, kTeal, {{{0, 3}, kBlack}, {{1, 0}, kBlack}}) << 24 << 1
            << ButtonState::Disabled << QSize(4, 4)
            << QList<Pixel>{
                   {{1, 0}, kTransparent}, {{2, 1}, kColours.highlight}, {{3, 3}, kColours.face}};
    }
    void pictures()
    {
        QFETCH(QImage, strip);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, numGlyphs);
        QFETCH(ButtonState, state);
        QFETCH(QSize, size);
        QFETCH(QList<Pixel>, pixels);

        // The transparent colour comes from the function tested above, so a fault in it can show
        // up in these rows as well.
        const GlyphStrip glyphStrip{strip, bitsPerPixel, numGlyphs,
                                    ::stripTransparentColour(strip, bitsPerPixel)};
        const QImage picture = makeStatePicture(glyphStrip, state, kColours);
        QCOMPARE(picture.size(), size);
        for (const Pixel& expected : pixels) {
            const QRgb actual = picture.pixel(expected.at);
            // The whole ARGB word is compared, so a transparent pixel has to read as 0 and an
            // opaque one needs the alpha of 255 too.
            QVERIFY2(actual == expected.rgb,
                     qPrintable(QStringLiteral("(%1, %2) is %3, wanted %4")
                                    .arg(expected.at.x())
                                    .arg(expected.at.y())
                                    .arg(actual, 8, 16, QLatin1Char('0'))
                                    .arg(expected.rgb, 8, 16, QLatin1Char('0'))));
        }
        // Every pixel is either fully transparent or fully opaque.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int alpha = qAlpha(picture.pixel(x, y));
                QVERIFY(alpha == 0 || alpha == 255);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestStatePictures)
#include "tst_statepictures.moc"
