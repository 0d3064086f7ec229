// SPDX-License-Identifier: MIT
// State pictures made only for the part of them that can show on a button,
// checked against whole pictures rendered the straightforward way: pure parts
// over formats, sizes, counts and states, then real buttons with cells larger
// than themselves.
#include "fullcellpictures.h"
#include "glyph/statepictures.h"
#include "glyph/tspeedbutton.h"
#include "platform/exceptions.h"

#include "imagecheck.h"
#include "testapp.h"
#include "teststrips.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <memory>

namespace {

const FaceColours kColours{kFace, kHighlight, kShadow};

// The colours the strips are made of: those the rules treat specially (white,
// gray, black) and ordinary ones.
const QList<QRgb> kStripColours{kWhite,
                                kGray,
                                kBlack,
                                kTeal,
                                kRed,
                                kBlue,
                                qRgb(1, 2, 3),
                                qRgb(255, 255, 254),
                                kBlack,
                                qRgb(0, 0, 1),
                                qRgb(200, 100, 50),
                                kBlack};

// A colour index that depends on the pixel's place in an irregular way, so a
// pixel taken from the wrong place or cell shows. Black (ink) is frequent, so
// ink lies along every edge of every part.
int mixedIndex(int x, int y, int count)
{
    const unsigned mixed =
        unsigned(x) * 7919u + unsigned(y) * 104729u + unsigned(x * y) * 31u + unsigned(x / 3) * 13u;
    return int(mixed % unsigned(count));
}

QImage directStrip(QSize size, QImage::Format format)
{
    QImage strip(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            strip.setPixel(x, y, kStripColours[mixedIndex(x, y, int(kStripColours.size()))]);
        }
    }
    return strip.convertToFormat(format);
}

// A colour-table strip as the reader stores 4- and 8-bit files.
QImage indexedStrip(QSize size, int tableSize)
{
    QImage strip(size, QImage::Format_Indexed8);
    QList<QRgb> table = kStripColours;
    while (table.size() < tableSize) {
        table << qRgb(int(table.size()) * 9, 40, 90);
    }
    strip.setColorTable(table.mid(0, tableSize));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            strip.setPixel(x, y, uint(mixedIndex(x, y, tableSize)));
        }
    }
    return strip;
}

// A one-bit strip as the reader stores it; cells of most widths start inside a byte.
QImage monoStrip(QSize size, QList<QRgb> table)
{
    QImage strip(size, QImage::Format_Mono);
    strip.setColorTable(table);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            strip.setPixel(x, y, uint(mixedIndex(x, y, 3) == 0 ? 1 : 0));
        }
    }
    return strip;
}

GlyphStrip glyphStrip(const QImage& image, int bitsPerPixel, int numGlyphs)
{
    return {image, bitsPerPixel, numGlyphs, stripTransparentColour(image, bitsPerPixel)};
}

QString stateName(ButtonState state)
{
    switch (state) {
    case ButtonState::Up:
        return QStringLiteral("up");
    case ButtonState::Disabled:
        return QStringLiteral("disabled");
    case ButtonState::Pressed:
        return QStringLiteral("pressed");
    case ButtonState::HeldDown:
        return QStringLiteral("held down");
    }
    return {};
}

constexpr ButtonState kStates[] = {ButtonState::Up, ButtonState::Disabled, ButtonState::Pressed,
                                   ButtonState::HeldDown};

// The 35 × 35 buttons of the main window: a two-pixel frame around the interior.
const QRect kButton(0, 0, 35, 35);
const QRect kInterior(2, 2, 31, 31);

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The first pixel where `actual` (the pixels of `part`) differs from `whole`
// cut at `part`, exact in all four channels; empty when none does.
QString differenceFromWhole(const QImage& actual, const QImage& whole, const QRect& part)
{
    if (actual.size() != part.size()) {
        return QStringLiteral("pixels %1x%2 for a part of %3")
            .arg(actual.width())
            .arg(actual.height())
            .arg(rectText(part));
    }
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb got = actual.pixel(x, y);
            const QRgb wanted = whole.pixel(part.x() + x, part.y() + y);
            if (got != wanted) {
                return QStringLiteral("picture pixel (%1, %2) is %3, wanted %4 (part %5)")
                    .arg(part.x() + x)
                    .arg(part.y() + y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(wanted, 8, 16, QLatin1Char('0'))
                    .arg(rectText(part));
            }
        }
    }
    return {};
}

// The test palette: the system colour roles the button reads.
struct Scheme {
    QRgb face;
    QRgb highlight;
    QRgb light3d;
    QRgb shadow;
    QRgb darkShadow;
};
const Scheme kScheme{qRgb(212, 208, 200), qRgb(250, 250, 240), qRgb(230, 228, 220),
                     qRgb(100, 100, 90), qRgb(20, 20, 20)};

QPalette schemePalette()
{
    QPalette palette;
    const QList<QPair<QPalette::ColorRole, QRgb>> roles{
        {QPalette::Button, kScheme.face},     {QPalette::Window, kScheme.face},
        {QPalette::Light, kScheme.highlight}, {QPalette::Midlight, kScheme.light3d},
        {QPalette::Dark, kScheme.shadow},     {QPalette::Shadow, kScheme.darkShadow}};
    for (const auto& [role, rgb] : roles) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, role, QColor(rgb));
        }
    }
    return palette;
}

// A button in `parent` at `geometry`, brought into `state` as the user or the
// form would.
TSpeedButton* buttonIn(QWidget* parent, const QRect& geometry, ButtonState state, int numGlyphs)
{
    auto* button = new TSpeedButton(parent);
    button->setGeometry(geometry);
    button->setNumGlyphs(numGlyphs);
    switch (state) {
    case ButtonState::Up:
        break;
    case ButtonState::Disabled:
        button->setEnabled(false);
        break;
    case ButtonState::Pressed: {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10),
                          QPointF(button->mapToGlobal(QPoint(10, 10))), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        break;
    }
    case ButtonState::HeldDown:
        button->setGroupIndex(1);
        button->setAllowAllUp(true);
        button->setDown(true);
        break;
    }
    return button;
}

QImage grabOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How the button must look: the same button without a glyph (frame, face,
// pattern), with the whole picture laid over it at the glyph position, cut at
// the button's edge; transparent pixels show the face, or nothing when held down.
QImage expectedLook(const QRect& geometry, ButtonState state, int numGlyphs,
                    const QImage& wholePicture)
{
    QWidget twinParent;
    twinParent.resize(geometry.right() + 20, geometry.bottom() + 20);
    TSpeedButton* twin = buttonIn(&twinParent, geometry, state, numGlyphs);
    QImage look = grabOf(twin);

    const bool pushed = state == ButtonState::Pressed || state == ButtonState::HeldDown;
    const int offset = pushed ? 1 : 0;
    const QSize interior = geometry.size() - QSize(4, 4);
    const QPoint at(2 + (interior.width() - wholePicture.width() + 1) / 2 + offset,
                    2 + (interior.height() - wholePicture.height() + 1) / 2 + offset);
    for (int y = 0; y < wholePicture.height(); ++y) {
        for (int x = 0; x < wholePicture.width(); ++x) {
            const QPoint target = at + QPoint(x, y);
            if (!look.rect().contains(target)) {
                continue;
            }
            const QRgb value = wholePicture.pixel(x, y);
            if (qAlpha(value) == 255) {
                look.setPixel(target, value);
            } else if (state != ButtonState::HeldDown) {
                look.setPixel(target, kScheme.face);
            }
        }
    }
    return look;
}

QString imageName()
{
    return QStringLiteral("pictureparts_%1_%2")
        .arg(QString::fromLatin1(QTest::currentTestFunction()),
             QString::fromLatin1(QTest::currentDataTag()))
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
}

// Three pixels in seven ink (black), the others teal, white or red, in diagonal
// bands: the embossed picture then has highlight and shadow along every edge of
// the part that shows.
QImage inkyStrip(QSize size)
{
    QImage strip(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int kind = (x * 3 + y * 5) % 7;
            strip.setPixel(x, y, kind < 3 ? kBlack : kind == 3 ? kTeal : kind == 4 ? kWhite : kRed);
        }
    }
    return strip;
}

} // namespace

Q_DECLARE_METATYPE(ButtonState)

class TestPictureParts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setPalette(schemePalette()); }

    void glyphPositions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("atRest");
        QTest::addColumn<QRect>("shownAtRest");
        QTest::addColumn<QRect>("shownPushed");
        QTest::addColumn<QRect>("shownBoth");
        // clang-format off
        QTest::newRow("16x16 inside") << QSize(16, 16) << QPoint(10, 10) << QRect(0, 0, 16, 16) << QRect(0, 0, 16, 16) << QRect(0, 0, 16, 16);
        QTest::newRow("35x35 at 1, its last columns and rows cut") << QSize(35, 35) << QPoint(1, 1) << QRect(0, 0, 34, 34) << QRect(0, 0, 33, 33) << QRect(0, 0, 34, 34);
        QTest::newRow("40x40 at -2, over the frame") << QSize(40, 40) << QPoint(-2, -2) << QRect(2, 2, 35, 35) << QRect(1, 1, 35, 35) << QRect(1, 1, 36, 36);
        QTest::newRow("60x16 wider only") << QSize(60, 16) << QPoint(-12, 10) << QRect(12, 0, 35, 16) << QRect(11, 0, 35, 16) << QRect(11, 0, 36, 16);
        QTest::newRow("16x60 higher only") << QSize(16, 60) << QPoint(10, -12) << QRect(0, 12, 16, 35) << QRect(0, 11, 16, 35) << QRect(0, 11, 16, 36);
        QTest::newRow("4000x8000, a cell of the large file") << QSize(4000, 8000) << QPoint(-1982, -3982) << QRect(1982, 3982, 35, 35) << QRect(1981, 3981, 35, 35) << QRect(1981, 3981, 36, 36);
        QTest::newRow("1x1") << QSize(1, 1) << QPoint(17, 17) << QRect(0, 0, 1, 1) << QRect(0, 0, 1, 1) << QRect(0, 0, 1, 1);
        QTest::newRow("no columns") << QSize(0, 16) << QPoint(18, 10) << QRect() << QRect() << QRect();
        // clang-format on
    }
    void glyphPositions()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, atRest);
        QFETCH(QRect, shownAtRest);
        QFETCH(QRect, shownPushed);
        QFETCH(QRect, shownBoth);
        QCOMPARE(glyphPosition(kInterior, size, 0), atRest);
        QCOMPARE(glyphPosition(kInterior, size, 1), atRest + QPoint(1, 1));
        QCOMPARE(shownPart(size, ButtonState::Disabled, 2, kButton, kInterior), shownAtRest);
        QCOMPARE(shownPart(size, ButtonState::Up, 3, kButton, kInterior), shownAtRest);
        QCOMPARE(shownPart(size, ButtonState::Pressed, 3, kButton, kInterior), shownPushed);
        QCOMPARE(shownPart(size, ButtonState::HeldDown, 2, kButton, kInterior), shownPushed);
        // With fewer than three cells the up picture is also the pressed one.
        QCOMPARE(shownPart(size, ButtonState::Up, 2, kButton, kInterior), shownBoth);
    }

    // Every part of every picture, made on its own, equals the whole picture
    // rendered the straightforward way and cut there.
    void partsMatchTheWholePicture_data()
    {
        QTest::addColumn<QImage>("strip");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<int>("numGlyphs");

        const QList<QRgb> whiteBlack{kWhite, kBlack};
        // clang-format off
        QTest::newRow("mono 12x4 in 2, cell 2 inside a byte") << monoStrip({12, 4}, whiteBlack) << 1 << 2;
        QTest::newRow("mono 200x50 in 3") << monoStrip({200, 50}, whiteBlack) << 1 << 3;
        QTest::newRow("mono 41x41 in 1") << monoStrip({41, 41}, whiteBlack) << 1 << 1;
        QTest::newRow("mono red and teal 40x40 in 1") << monoStrip({40, 40}, {kRed, kTeal}) << 1 << 1;
        QTest::newRow("mono 90x45 in 2, black and white swapped") << monoStrip({90, 45}, {kBlack, kWhite}) << 1 << 2;
        QTest::newRow("4-bit 50x16 in 4") << indexedStrip({50, 16}, 16) << 4 << 4;
        QTest::newRow("4-bit 45x45 in 1") << indexedStrip({45, 45}, 16) << 4 << 1;
        QTest::newRow("8-bit 80x40 in 2") << indexedStrip({80, 40}, 256) << 8 << 2;
        QTest::newRow("8-bit 40x40 in 1") << indexedStrip({40, 40}, 256) << 8 << 1;
        QTest::newRow("16-bit 565 120x16 in 2, wider only") << directStrip({120, 16}, QImage::Format_RGB16) << 16 << 2;
        QTest::newRow("16-bit 555 16x60 in 1, higher only") << directStrip({16, 60}, QImage::Format_RGB555) << 16 << 1;
        QTest::newRow("24-bit 48x16 in 3") << directStrip({48, 16}, QImage::Format_BGR888) << 24 << 3;
        QTest::newRow("24-bit 40x40 in 1") << directStrip({40, 40}, QImage::Format_BGR888) << 24 << 1;
        QTest::newRow("24-bit 81x37 in 2") << directStrip({81, 37}, QImage::Format_BGR888) << 24 << 2;
        QTest::newRow("24-bit 3x16 in 3, one-pixel cells") << directStrip({3, 16}, QImage::Format_BGR888) << 24 << 3;
        QTest::newRow("24-bit 2x32768 in 2, the highest") << directStrip({2, 32768}, QImage::Format_BGR888) << 24 << 2;
        QTest::newRow("32-bit 200x100 in 4") << directStrip({200, 100}, QImage::Format_RGB32) << 32 << 4;
        QTest::newRow("32-bit 35x35 in 1") << directStrip({35, 35}, QImage::Format_RGB32) << 32 << 1;
        QTest::newRow("32-bit 1x1 in 1") << directStrip({1, 1}, QImage::Format_RGB32) << 32 << 1;
        // clang-format on
    }
    void partsMatchTheWholePicture()
    {
        QFETCH(QImage, strip);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, numGlyphs);

        const GlyphStrip source = glyphStrip(strip, bitsPerPixel, numGlyphs);
        const QSize size(strip.width() / numGlyphs, strip.height());
        const QRect whole(QPoint(0, 0), size);
        // The whole, parts whose edges cut through the picture on every side
        // (the embossed highlight comes from outside a part that starts past
        // the first row and column), and, per state, what a button shows.
        const QList<QRect> parts{whole,
                                 whole.adjusted(1, 1, -1, -1),
                                 QRect(size.width() / 2, size.height() / 3, 7, 5) & whole,
                                 QRect(size.width() - 1, size.height() - 1, 1, 1),
                                 QRect(0, size.height() - 1, size.width(), 1),
                                 QRect(size.width() - 1, 0, 1, size.height())};
        for (const ButtonState state : kStates) {
            const QImage reference = fullCellPicture(source, state, kColours);
            QCOMPARE(reference.size(), size);
            const QString problem =
                differenceFromWhole(makeStatePicture(source, state, kColours), reference, whole);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(stateName(state) + QStringLiteral(", whole: ") + problem));
            for (const QRect& part :
                 parts + QList<QRect>{shownPart(size, state, numGlyphs, kButton, kInterior)}) {
                if (part.isEmpty()) {
                    continue;
                }
                const StatePicture picture = makeStatePicture(source, state, kColours, part);
                QCOMPARE(picture.size(), size);
                QCOMPARE(picture.part, part);
                const QString partProblem = differenceFromWhole(picture.pixels, reference, part);
                QVERIFY2(partProblem.isEmpty(),
                         qPrintable(stateName(state) + QStringLiteral(": ") + partProblem));
            }
        }
    }

    void partIsCutToThePicture()
    {
        const GlyphStrip source = glyphStrip(directStrip({20, 10}, QImage::Format_RGB32), 32, 2);
        StatePicture picture =
            makeStatePicture(source, ButtonState::Up, kColours, QRect(-5, 4, 100, 100));
        QCOMPARE(picture.part, QRect(0, 4, 10, 6));
        QCOMPARE(picture.pixels.size(), QSize(10, 6));
        showPart(picture, QRect(50, 50, 5, 5));
        QVERIFY(picture.part.isEmpty());
        QVERIFY(picture.pixels.isNull());
        QVERIFY(!picture.isNull());
    }

    void invalidSizeFailsForEveryPart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("numGlyphs");
        QTest::newRow("3 wide in 4 cells") << QSize(3, 16) << 4;
        QTest::newRow("32769 high") << QSize(2, 32769) << 1;
    }
    void invalidSizeFailsForEveryPart()
    {
        QFETCH(QSize, size);
        QFETCH(int, numGlyphs);
        const GlyphStrip source =
            glyphStrip(directStrip(size, QImage::Format_BGR888), 24, numGlyphs);
        for (const ButtonState state : kStates) {
            const QSize cell = cellSize(size.width(), size.height(), numGlyphs);
            for (const QRect& part :
                 {shownPart(cell, state, numGlyphs, kButton, kInterior), QRect()}) {
                try {
                    makeStatePicture(source, state, kColours, part);
                    QFAIL(qPrintable(stateName(state) + QStringLiteral(": made a picture")));
                } catch (const Exception& failure) {
                    QCOMPARE(QString::fromStdString(failure.message()),
                             QStringLiteral("Invalid image size"));
                }
            }
        }
    }

    // Real buttons with cells larger than themselves, pixel for pixel in every
    // state against the whole picture laid over the button.
    void largeCellLooks_data()
    {
        QTest::addColumn<QImage>("strip");
        QTest::addColumn<int>("bitsPerPixel");
        QTest::addColumn<int>("numGlyphs");
        QTest::addColumn<ButtonState>("state");

        struct Strip {
            const char* name;
            QImage image;
            int bitsPerPixel;
            int numGlyphs;
        };
        const QList<Strip> strips{
            {"40x40 in 1", directStrip({40, 40}, QImage::Format_BGR888), 24, 1},
            {"80x40 in 2", directStrip({80, 40}, QImage::Format_BGR888), 24, 2},
            {"160x40 in 4", indexedStrip({160, 40}, 256), 8, 4},
            {"120x16 in 2, wider only", directStrip({120, 16}, QImage::Format_RGB32), 32, 2},
            {"16x60 in 1, higher only", directStrip({16, 60}, QImage::Format_RGB16), 16, 1},
            {"60x60 in 1, ink along every edge", inkyStrip({60, 60}), 24, 1},
            {"mono 41x41 in 1", monoStrip({41, 41}, {kWhite, kBlack}), 1, 1},
            {"mono 90x45 in 2", monoStrip({90, 45}, {kWhite, kBlack}), 1, 2},
            {"35x35 in 1", directStrip({35, 35}, QImage::Format_BGR888), 24, 1},
        };
        for (const Strip& strip : strips) {
            for (const ButtonState state : kStates) {
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(strip.name), stateName(state))))
                    << strip.image << strip.bitsPerPixel << strip.numGlyphs << state;
            }
        }
    }
    void largeCellLooks()
    {
        QFETCH(QImage, strip);
        QFETCH(int, bitsPerPixel);
        QFETCH(int, numGlyphs);
        QFETCH(ButtonState, state);

        QWidget parent;
        parent.resize(170, 73);
        const QRect geometry(119, 25, 35, 35);
        TSpeedButton* button = buttonIn(&parent, geometry, state, numGlyphs);
        button->Glyph().setImage(strip, bitsPerPixel);
        const QImage actual = grabOf(button);
        QCOMPARE(button->state(), state);

        const QImage whole = fullCellPicture(glyphStrip(strip, bitsPerPixel, numGlyphs), state,
                                             {kScheme.face, kScheme.highlight, kScheme.shadow});
        const QString problem =
            compareImages(actual, expectedLook(geometry, state, numGlyphs, whole), imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // With two cells the pressed look shows the up picture one pixel further:
    // the picture made at rest must hold what the pressed look shows too.
    void upPictureServesThePressedLook()
    {
        QWidget parent;
        parent.resize(170, 73);
        const QRect geometry(15, 25, 35, 35);
        TSpeedButton* button = buttonIn(&parent, geometry, ButtonState::Up, 2);
        const QImage strip = directStrip({80, 40}, QImage::Format_BGR888);
        button->Glyph().setImage(strip, 24);
        grabOf(button);
        QCOMPARE(button->picturesMade(), 1);

        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10),
                          QPointF(button->mapToGlobal(QPoint(10, 10))), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        const QImage actual = grabOf(button);
        QCOMPARE(button->picturesMade(), 1);
        const QImage whole = fullCellPicture(glyphStrip(strip, 24, 2), ButtonState::Pressed,
                                             {kScheme.face, kScheme.highlight, kScheme.shadow});
        const QString problem = compareImages(
            actual, expectedLook(geometry, ButtonState::Pressed, 2, whole), imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A button that changes size after its pictures were made shows the right
    // part of the same pictures, without making them again.
    void resizedButtonShowsItsNewPart_data()
    {
        QTest::addColumn<ButtonState>("state");
        for (const ButtonState state : kStates) {
            QTest::newRow(qPrintable(stateName(state))) << state;
        }
    }
    void resizedButtonShowsItsNewPart()
    {
        QFETCH(ButtonState, state);
        QWidget parent;
        parent.resize(200, 120);
        TSpeedButton* button = buttonIn(&parent, QRect(15, 25, 35, 35), state, 1);
        const QImage strip = inkyStrip({60, 60});
        button->Glyph().setImage(strip, 24);
        grabOf(button);
        const int made = button->picturesMade();

        const QRect larger(15, 25, 50, 45);
        button->setGeometry(larger);
        const QImage actual = grabOf(button);
        QCOMPARE(button->picturesMade(), made);
        const QImage whole = fullCellPicture(glyphStrip(strip, 24, 1), state,
                                             {kScheme.face, kScheme.highlight, kScheme.shadow});
        const QString problem =
            compareImages(actual, expectedLook(larger, state, 1, whole), imageName());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A large strip costs the buttons' pictures no more than their own pixels,
    // and the strip itself is read where it lies, never copied.
    void picturesHoldOnlyWhatCanShow()
    {
        QWidget parent;
        parent.resize(200, 73);
        const QImage strip = directStrip({3000, 1000}, QImage::Format_BGR888);
        const uchar* const pixels = strip.constBits();
        std::array<TSpeedButton*, 4> buttons{};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // Three cells give the pressed look a picture of its own.
            const ButtonState state = kStates[i];
            buttons[i] = buttonIn(&parent, QRect(5 + 45 * int(i), 25, 35, 35), state,
                                  state == ButtonState::Pressed ? 3 : 2);
            buttons[i]->Glyph().setImage(strip, 24);
            grabOf(buttons[i]);
        }
        // A shown part at rest and pushed is at most 36 × 36 pixels at 4 bytes.
        const qsizetype onePicture = 36 * 36 * 4;
        for (TSpeedButton* button : buttons) {
            QCOMPARE(button->picturesMade(), 1);
            QVERIFY2(button->pictureBytes() > 0 && button->pictureBytes() <= onePicture,
                     qPrintable(QString::number(button->pictureBytes())));
            QCOMPARE(button->Glyph().image().constBits(), pixels);
        }
    }
};

OLVIRTA_TEST_MAIN(TestPictureParts)
#include "tst_pictureparts.moc"
