// SPDX-License-Identifier: MIT
#include "desktop/frames.h"
#include "imagecheck.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <optional>

namespace {

// Checks drawBevel and drawButtonFrame pixel by pixel against an image worked out separately from
// rings of palette roles. Each test paints on a canvas filled with magenta, which distinctRoles
// gives to none of the roles it sets, so paint outside the frame or a gap within it shows as a
// difference. expectedFrame builds the matching image on a canvas of the same size, and an empty
// text from compareImages counts as a match. The rectangle that the drawing function returns is
// checked on its own, because the picture cannot show it.
const QColor kUntouched{255, 0, 255};

// Every role a frame may use in a colour of its own, so a swapped role shows.
QPalette distinctRoles()
{
    QPalette palette;
    // Without a colour group, setColor sets the role for active, inactive and disabled alike, so
    // the outcome does not depend on the palette's current group.
    palette.setColor(QPalette::Light, QColor(250, 250, 250));
    palette.setColor(QPalette::Midlight, QColor(220, 220, 220));
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Mid, QColor(160, 60, 60));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
    return palette;
}

struct Ring {
    QPalette::ColorRole topLeft;
    QPalette::ColorRole bottomRight;
};

// The frame as a person describes it: rings from the outside in, each with its
// bottom row and right column (corners included) in the bottom-right colour and
// the rest of its edge in the top-left colour; then the face, if any.
QImage expectedFrame(const QSize& canvas, const QRect& rect, const QList<Ring>& rings,
                     std::optional<QPalette::ColorRole> face, const QPalette& palette)
{
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(kUntouched);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Distance to the nearest edge, 0 on the outermost ring. A 5x5 frame at (2, 3) ends at
            // (6, 7), so its centre (4, 5) has depth 2: past two rings, hence face.
            const int depth =
                std::min({x - rect.left(), y - rect.top(), rect.right() - x, rect.bottom() - y});
            if (depth < rings.size()) {
                const Ring& ring = rings.at(depth);
                // The far edges move inwards with the depth. Both mixed corners count as far: a
                // raised 2x2 bevel has one Light pixel, at its top left, and three Dark ones.
                const bool farEdge = x == rect.right() - depth || y == rect.bottom() - depth;
                image.setPixelColor(x, y, palette.color(farEdge ? ring.bottomRight : ring.topLeft));
            } else if (face) {
                image.setPixelColor(x, y, palette.color(*face));
            }
        }
    }
    return image;
}

// Must hold the largest frame at kOrigin: 240 columns end at x = 241 and 25 rows at y = 27. The
// margin left on each side is where stray paint would show.
const QSize kCanvas{260, 40};
constexpr QPoint kOrigin{2, 3};

} // namespace

class TestFrames : public QObject {
    Q_OBJECT
private slots:
    void bevel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<BevelCut>("cut");
        // One ring fills a 2x2 bevel completely, so the rectangle expected back has no width and
        // no height.
        QTest::newRow("raised, smallest") << QSize(2, 2) << BevelCut::Raised;
        QTest::newRow("lowered line") << QSize(240, 2) << BevelCut::Lowered;
        QTest::newRow("raised box") << QSize(16, 9) << BevelCut::Raised;
        QTest::newRow("lowered box") << QSize(9, 16) << BevelCut::Lowered;
    }
    void bevel()
    {
        QFETCH(QSize, size);
        QFETCH(BevelCut, cut);
        const QPalette palette = distinctRoles();
        const QRect rect(kOrigin, size);
        QImage actual(kCanvas, QImage::Format_RGB32);
        actual.fill(kUntouched);
        QPainter painter(&actual);
        const QRect inside = drawBevel(painter, rect, cut, palette);
        // Painting has to be over before the image is read and compared.
        painter.end();

        const Ring ring = cut == BevelCut::Raised ? Ring{QPalette::Light, QPalette::Dark}
                                                  : Ring{QPalette::Dark, QPalette::Light};
        const QImage expected = expectedFrame(kCanvas, rect, {ring}, std::nullopt, palette);
        const QString problem =
            compareImages(actual, expected, QStringLiteral("bevel_") + QTest::currentDataTag());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(inside, rect.adjusted(1, 1, -1, -1));
    }

    void buttonFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ButtonFrame>("look");
        // Two rings take 4 of the 5 pixels each way, which leaves a face of 1x1.
        QTest::newRow("raised, one pixel of face") << QSize(5, 5) << ButtonFrame::Raised;
        QTest::newRow("pushed, one pixel of face") << QSize(5, 5) << ButtonFrame::Pushed;
        QTest::newRow("raised glyph button") << QSize(64, 25) << ButtonFrame::Raised;
        QTest::newRow("pushed glyph button") << QSize(64, 25) << ButtonFrame::Pushed;
    }
    void buttonFrame()
    {
        QFETCH(QSize, size);
        QFETCH(ButtonFrame, look);
        const QPalette palette = distinctRoles();
        const QRect rect(kOrigin, size);
        QImage actual(kCanvas, QImage::Format_RGB32);
        actual.fill(kUntouched);
        QPainter painter(&actual);
        const QRect interior = drawButtonFrame(painter, rect, look, palette);
        painter.end();

        // Outermost ring first, as expectedFrame indexes them by depth. Pushed swaps the two
        // colours within each ring but keeps the pairs in their places.
        const QList<Ring> rings = look == ButtonFrame::Raised
                                      ? QList<Ring>{{QPalette::Light, QPalette::Shadow},
                                                    {QPalette::Midlight, QPalette::Dark}}
                                      : QList<Ring>{{QPalette::Shadow, QPalette::Light},
                                                    {QPalette::Dark, QPalette::Midlight}};
        const QImage expected = expectedFrame(kCanvas, rect, rings, QPalette::Button, palette);
        const QString problem =
            compareImages(actual, expected, QStringLiteral("button_") + QTest::currentDataTag());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // For the 64x25 button at (2, 3) this is 60x21 at (4, 5).
        QCOMPARE(interior, rect.adjusted(2, 2, -2, -2));
    }
};

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
