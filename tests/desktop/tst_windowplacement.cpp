// SPDX-License-Identifier: MIT
#include "desktop/formscaling.h"
#include "desktop/frameextents.h"
#include "desktop/windowplacement.h"

#include <QTest>
#include <QWidget>

// Checks the functions that centre a window, turn frame extents into margins, judge such margins
// and scale a design to another text height or screen resolution. The table-driven tests come in
// pairs: Qt Test runs the _data slot first and then the test slot once for each row. These slots
// carry the names of the functions they test, so the calls need the leading :: to reach the
// function and not the slot itself. The last two tests use widgets and fonts directly, without
// showing a window.
class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void centredOrigin_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        // (800 - 591) / 2 is 104.5 and loses its half; (600 - 308) / 2 is exactly 146.
        QTest::newRow("800x600") << QSize(800, 600) << QSize(591, 308) << QPoint(104, 146);
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(591, 308) << QPoint(216, 230);
        QTest::newRow("odd remainder truncates")
            << QSize(801, 601) << QSize(590, 308) << QPoint(105, 146);
        QTest::newRow("narrower than the window")
            << QSize(590, 600) << QSize(591, 308) << QPoint(0, 146);
        // Halving 300 - 308 would give -4, so this row proves the lower limit of 0. In the row
        // before, -1 / 2 truncates to 0 even without a limit.
        QTest::newRow("lower than the window")
            << QSize(800, 300) << QSize(591, 308) << QPoint(104, 0);
        QTest::newRow("exactly the window") << QSize(591, 308) << QSize(591, 308) << QPoint(0, 0);
    }
    void centredOrigin()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        QCOMPARE(::centredOrigin(screen, window), origin);
    }

    void frameFromExtents_data()
    {
        QTest::addColumn<quint32>("left");
        QTest::addColumn<quint32>("right");
        QTest::addColumn<quint32>("top");
        QTest::addColumn<quint32>("bottom");
        QTest::addColumn<QMargins>("frame");
        // QMargins takes left, top, right, bottom; the property left, right, top, bottom.
        QTest::newRow("order of the property") << 1u << 2u << 20u << 5u << QMargins(1, 20, 2, 5);
        QTest::newRow("title bar only") << 0u << 0u << 41u << 0u << QMargins(0, 41, 0, 0);
        // The extents are unsigned, but these read as signed 32-bit numbers: 0xFFFFFF28 is 2^32 -
        // 216, hence -216, and 0xFFFFFFB3 is -77.
        QTest::newRow("wrapped below zero")
            << 0xFFFFFF28u << 0u << 0xFFFFFFB3u << 0u << QMargins(-216, -77, 0, 0);
    }
    void frameFromExtents()
    {
        QFETCH(quint32, left);
        QFETCH(quint32, right);
        QFETCH(quint32, top);
        QFETCH(quint32, bottom);
        QFETCH(QMargins, frame);
        QCOMPARE(::frameFromExtents({left, right, top, bottom}), frame);
    }

    void isPlausibleFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("plausible");
        const QSize main(591, 308);
        QTest::newRow("none") << QMargins() << main << true;
        QTest::newRow("openbox") << QMargins(1, 20, 1, 5) << main << true;
        QTest::newRow("title bar only") << QMargins(0, 41, 0, 0) << main << true;
        // 295 + 295 = 590 leaves one of 591 columns. With 296 on one side, as in the next row,
        // nothing is left and the frame is refused.
        QTest::newRow("leaves one pixel") << QMargins(295, 0, 295, 0) << main << true;
        QTest::newRow("as wide as the window") << QMargins(295, 0, 296, 0) << main << false;
        QTest::newRow("as high as the window") << QMargins(0, 300, 0, 8) << main << false;
        QTest::newRow("parent geometry mistaken for a frame")
            << QMargins(-216, -77, -217, -230) << main << false;
        QTest::newRow("one side negative") << QMargins(5, 29, 5, -1) << main << false;
        // The sum of these two sides does not fit an int, so a plain addition could come out
        // negative and look smaller than the window.
        QTest::newRow("sides that overflow when added")
            << QMargins(0, 0x7FFFFFFF, 0, 0x7FFFFFFF) << main << false;
        QTest::newRow("judged by a client area")
            << QMargins(5, 29, 5, 5) << QSize(343, 266) << true;
    }
    void isPlausibleFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(QSize, window);
        QFETCH(bool, plausible);
        QCOMPARE(::isPlausibleFrame(frame, window), plausible);
    }

    void scaleRounded_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");
        QTest::newRow("unchanged") << 591 << 13 << 13 << 591;
        // 11 * 120 / 96 = 13.75, which rounds to 14.
        QTest::newRow("font at 120 ppi") << 11 << 120 << 96 << 14;
        QTest::newRow("half rounds up") << 13 << 15 << 26 << 8;          // 7.5
        QTest::newRow("below half rounds down") << 10 << 16 << 13 << 12; // 12.3
        QTest::newRow("larger text") << 591 << 16 << 13 << 727;          // 727.38
    }
    void scaleRounded()
    {
        QFETCH(int, value);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(::scaleRounded(value, numerator, denominator), result);
    }

    void controlsScaleWithTheMeasuredTextHeight()
    {
        QWidget form;
        auto* plain = new QWidget(&form);
        plain->setGeometry(412, 224, 88, 19);
        auto* ownFont = new QWidget(&form);
        ownFont->setGeometry(15, 10, 180, 223);
        QFont font;
        font.setPixelSize(16);
        ownFont->setFont(font);

        // At the design's own text height the factor is 1, so nothing may move.
        scaleControls({plain, ownFont}, kDesignTextHeight);
        QCOMPARE(plain->geometry(), QRect(412, 224, 88, 19));

        scaleControls({plain, ownFont}, 16);
        // Each number is scaled by 16/13 and rounded by itself: 412 gives 507.08, 224 gives
        // 275.69, 88 gives 108.31 and 19 gives 23.38.
        QCOMPARE(plain->geometry(), QRect(507, 276, 108, 23));
        QCOMPARE(ownFont->geometry(), QRect(18, 12, 222, 274));
        // A font set on the control itself scales by the same factor: 16 * 16 / 13 = 19.69. A
        // control without one must not be given its own, or it would stop following the form.
        QCOMPARE(ownFont->font().pixelSize(), 20);
        QVERIFY(!plain->testAttribute(Qt::WA_SetFont)); // inherits the form's font
    }

    void fontForScreenScalesOnlyAwayFrom96()
    {
        QFont design;
        design.setPixelSize(11);
        // At 96 the size has to stay exactly as designed; 144 multiplies it by 1.5.
        QCOMPARE(fontForScreen(design, 96).pixelSize(), 11);
        QCOMPARE(fontForScreen(design, 144).pixelSize(), 17); // 16.5 rounds up
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
