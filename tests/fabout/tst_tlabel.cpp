// SPDX-License-Identifier: MIT
// The About box's label: sizing to its text, edges kept, word wrap, opacity.

#include "desktop/fonts.h"
#include "desktop/systemcolours.h"
#include "fabout/tlabel.h"
#include "imagecheck.h"
#include "testapp.h"

#include <QTest>

namespace {

// Tests that the label sizes itself to its text while the proper edge stays put, that wrapped
// lines break where they should, and that opacity decides what lies behind the letters. The tests
// put a label on a parent with the dialog font, give it a geometry, then change caption, font or
// alignment and compare with text metrics. This helper reads the label's current font, so metrics
// must be taken again after a font change.
QFontMetrics metricsOf(const TLabel& label)
{
    return QFontMetrics(label.font());
}

} // namespace

class TestTLabel : public QObject {
    Q_OBJECT
private slots:
    void keepsItsEdge_data()
    {
        QTest::addColumn<bool>("rightJustify");
        QTest::addColumn<QString>("caption");
        QTest::newRow("left, longer") << false << "Sürücünüzdeki Boş Yer ve daha fazlası :";
        QTest::newRow("left, shorter") << false << "0 MB";
        QTest::newRow("right, longer") << true << "Sürücünüzdeki Boş Yer ve daha fazlası :";
        QTest::newRow("right, shorter") << true << "0 MB";
        // Empty text shrinks the label to no width, yet its left coordinate must still move to
        // 205.
        QTest::newRow("right, empty") << true << "";
    }
    void keepsItsEdge()
    {
        QFETCH(bool, rightJustify);
        QFETCH(QString, caption);
        QWidget parent;
        parent.setFont(formFont());
        TLabel label(&parent);
        label.setGeometry(88, 175, 117, 13);
        if (rightJustify) {
            // The alignment is set before any caption, so the edge to keep is that of the design
            // geometry: 88 + 117 = 205.
            label.setAlignment(TLabel::Alignment::RightJustify);
        }
        // Two captions in a row make the label refit twice, which would reveal an edge that drifts
        // with each change.
        label.setCaption(QStringLiteral("Sürücünüzdeki Boş Yer :"));
        label.setCaption(caption);

        const QRect g = label.geometry();
        QCOMPARE(g.width(), metricsOf(label).horizontalAdvance(caption));
        QCOMPARE(g.height(), metricsOf(label).height());
        QCOMPARE(g.top(), 175);
        if (rightJustify) {
            QCOMPARE(g.left() + g.width(), 205);
        } else {
            QCOMPARE(g.left(), 88);
        }
    }

    void refitsWhenTheFontChanges()
    {
        QWidget parent;
        parent.setFont(formFont());
        TLabel label(&parent);
        label.setGeometry(88, 175, 117, 13);
        label.setAlignment(TLabel::Alignment::RightJustify);
        label.setCaption(QStringLiteral("Kullanılabilir Bellek :"));
        const int narrow = label.width();
        label.setFont(pixelFont(QStringLiteral("MS Sans Serif"), 22));
        QVERIFY(label.width() > narrow);
        QCOMPARE(label.height(), metricsOf(label).height());
        // QRect::right() is the last column inside the rectangle, so an edge at 205 reads as 204
        // here.
        QCOMPARE(label.geometry().right(), 204);
    }

    void heldMeasuresWhenShownOrReleased_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("first shown") << true;
        QTest::newRow("released") << false;
    }
    void heldMeasuresWhenShownOrReleased()
    {
        QFETCH(bool, shown);
        QWidget parent;
        parent.setFont(formFont());
        TLabel label(&parent);
        label.setGeometry(88, 175, 117, 13);
        // The hold comes before the alignment, caption and font changes, so none of them may
        // resize the label.
        label.setMeasuringHeld(true);
        label.setAlignment(TLabel::Alignment::RightJustify);
        label.setCaption(QStringLiteral("Kullanılabilir Bellek :"));
        label.setFont(pixelFont(QStringLiteral("MS Sans Serif"), 22));
        // Three changes that would normally refit the label have left the design geometry as it
        // was.
        QCOMPARE(label.geometry(), QRect(88, 175, 117, 13));

        if (shown) {
            // Showing the parent shows the label too, and that must end the hold without a call to
            // setMeasuringHeld(false).
            parent.show();
        } else {
            label.setMeasuringHeld(false);
        }
        const QFontMetrics metrics = metricsOf(label);
        const int width = metrics.horizontalAdvance(label.caption());
        // The one late measurement uses the final font and caption but keeps the right edge of the
        // design geometry, 205.
        QCOMPARE(label.geometry(), QRect(205 - width, 175, width, metrics.height()));

        // Measured once, it follows every later change at once.
        label.setCaption(QStringLiteral("Bellek :"));
        QCOMPARE(label.width(), metrics.horizontalAdvance(QStringLiteral("Bellek :")));
    }

    void wordWrap_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<QString>("longWord"); // wider than the label on its own
        QTest::newRow("fits on one line") << "http://www.example.org/olvirta" << true << "";
        QTest::newRow("breaks at spaces")
            << "Olvirta için yeni sürümler ve belgeler şu adreste: http://www.example.org/olvirta"
            << false << "";
        const QString longWord =
            QStringLiteral("http://www.example.org/olvirta/indirilebilir/surumler/en-yeni.html");
        QTest::newRow("a word wider than the label keeps a line of its own")
            << QStringLiteral("adres: %1 son").arg(longWord) << false << longWord;
    }
    void wordWrap()
    {
        QFETCH(QString, caption);
        QFETCH(bool, oneLine);
        QFETCH(QString, longWord);
        QWidget parent;
        parent.setFont(formFont());
        TLabel label(&parent);
        // The width of 229 is the wrapping limit that the checks below use.
        label.setGeometry(88, 147, 229, 13);
        label.setWordWrap(true);
        label.setCaption(caption);

        const QStringList lines = label.lines();
        const int lineCount = int(lines.size());
        QCOMPARE(lineCount == 1, oneLine);
        // Joining with single spaces must restore the caption, which shows that no word is lost,
        // split or repeated and that a break replaces one space.
        QCOMPARE(lines.join(u' '), caption);
        if (!longWord.isEmpty()) {
            QVERIFY(lines.contains(longWord));
            // A word that can't be broken makes the label grow past its limit instead of being
            // cut.
            QVERIFY(label.width() > 229);
        }
        const QFontMetrics metrics = metricsOf(label);
        int widest = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int width = metrics.horizontalAdvance(lines[i]);
            widest = std::max(widest, width);
            // A line may exceed the limit only if it is one word, as there is no space to break it
            // at.
            QVERIFY2(width <= 229 || !lines[i].contains(u' '), qPrintable(lines[i]));
            if (i > 0) {
                // Greedy: the first word of a line did not fit after the previous one.
                const QString firstWord = lines[i].section(u' ', 0, 0);
                QVERIFY(metrics.horizontalAdvance(lines[i - 1] + u' ' + firstWord) > 229);
            }
        }
        // The label ends up as wide as its widest line and one text height per line, with its top
        // left corner unmoved.
        QCOMPARE(label.geometry(), QRect(88, 147, widest, metrics.height() * lineCount));

        // Shrunk to its text, it still breaks within the width it started with.
        label.setCaption(caption + QStringLiteral(" ek"));
        // A longer caption can't need fewer lines. The limit in the loop below is still 229, not
        // the shrunk width of the label.
        QVERIFY(label.lines().size() >= lines.size());
        for (const QString& line : label.lines()) {
            QVERIFY(metrics.horizontalAdvance(line) <= 229 || !line.contains(u' '));
        }
    }

    void opaqueFillsTransparentDoesNot_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("opaque") << false;
        QTest::newRow("transparent") << true;
    }
    void opaqueFillsTransparentDoesNot()
    {
        QFETCH(bool, transparent);
        // A red surface beneath shows only through a transparent label.
        const QColor red(255, 0, 0);
        QWidget parent;
        parent.setFont(formFont());
        parent.resize(100, 40);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, red);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        TLabel label(&parent);
        label.setGeometry(10, 10, 10, 10);
        label.setTextColour(clBlue);
        label.setTransparent(transparent);
        label.setCaption(QStringLiteral("i i"));

        // Grabbing the parent paints the label over the red surface, so a transparent label can
        // let it through.
        const QImage image = parent.grab().toImage();
        // The geometry is read after the caption is set, because fitting the text has replaced the
        // initial 10 × 10 size.
        const QRect rect = label.geometry();
        const QColor face = QColor(clBtnFace(parent.palette()).rgb());
        // The space between the letters: nothing is written there.
        const int gapX = rect.left() + metricsOf(label).horizontalAdvance(QStringLiteral("i ")) - 1;
        const QColor gap = image.pixelColor(gapX, rect.center().y());
        QCOMPARE(gap, transparent ? red : face);
        // Some ink of the text in its own colour, on both kinds.
        bool blue = false;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits leave room for smoothed edges, while the red surface can't match
                // because its red part is 255.
                blue = blue || (c.blue() > 200 && c.red() < 60);
            }
        }
        QVERIFY(blue);
        // Outside the label the surface is untouched.
        QCOMPARE(image.pixelColor(rect.right() + 2, rect.top()), red);
    }
};

OLVIRTA_TEST_MAIN(TestTLabel)
#include "tst_tlabel.moc"
