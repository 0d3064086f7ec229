// SPDX-License-Identifier: MIT
// The About dialog on a display where the dialog font measures other than 13
// pixels high: the whole layout follows the measured height.

#include "desktop/fonts.h"
#include "desktop/formscaling.h"
#include "fabout/taboutbox.h"
#include "fabout/tbevel.h"
#include "fabout/tbutton.h"
#include "fabout/tlabel.h"
#include "testapp.h"

#include <QLabel>
#include <QTest>

// Checks that the About box follows the dialog font by comparing its geometry with design figures
// multiplied by the measured text height over the design height. initTestCase swaps the substitute
// font and stores the resulting height in m_height, so it has to run before a box is built. The
// helpers scaled and edges then turn design numbers into the pixels the layout test expects.
class TestAboutBoxScaled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Liberation Sans at 11 pixels measures 12 high. Done before anything in
        // this process has used the dialog font.
        QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        m_height = measuredTextHeight(formFont());
        // At the design height scaling changes nothing, so the layout test would pass without
        // proving anything.
        QVERIFY2(m_height != kDesignTextHeight, "the substitute font measures 13 pixels");
    }

    void layoutFollowsTheTextHeight()
    {
        TAboutBox box;
        QCOMPARE(box.size(), QSize(scaled(343), scaled(266)));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(box.OKButton->geometry(), edges(260, 230, 75, 25));
        QCOMPARE(box.Bevel1->geometry(), edges(85, 167, 240, 2));
        QCOMPARE(box.ProgramIcon->geometry(), edges(15, 30, 32, 32));
        QCOMPARE(box.Label1->pos(), QPoint(scaled(74), scaled(31)));
        QCOMPARE(box.Memory->pos(), QPoint(scaled(215), scaled(195)));
        QCOMPARE(box.Label1->font().pixelSize(), scaled(24));
        QCOMPARE(box.Copyright->font().pixelSize(), scaled(13));
        for (const TLabel* caption : {box.Label2, box.Label3}) {
            // These captions are held by their right edge, while their width comes from the text.
            QCOMPARE(caption->geometry().right() + 1, scaled(205));
            const QFontMetrics metrics(caption->font());
            QCOMPARE(caption->size(),
                     QSize(metrics.horizontalAdvance(caption->caption()), metrics.height()));
        }
    }

private:
    int scaled(int value) const { return scaleRounded(value, m_height, kDesignTextHeight); }
    // Scales both edges and takes the size from them, because rounding a width by itself can
    // differ: at height 12 the icon from 15 to 47 runs from 14 to 43, 29 wide, while scaled(32)
    // gives 30.
    QRect edges(int left, int top, int width, int height) const
    {
        return QRect(QPoint(scaled(left), scaled(top)),
                     QPoint(scaled(left + width) - 1, scaled(top + height) - 1));
    }

    int m_height = kDesignTextHeight;
};

OLVIRTA_TEST_MAIN(TestAboutBoxScaled)
#include "tst_aboutbox_scaled.moc"
