// SPDX-License-Identifier: MIT
#include "desktop/beep.h"
#include "glyph/spinvalue.h"
#include "glyph/tspinbutton.h"
#include "glyph/tspinedit.h"
#include "testapp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A number box set up as the main window has it (1..4, reading "2"), beside
// another field to move the focus to, with a popup menu and another window,
// recording the value at each change event.
struct Fixture {
    QWidget window;
    QWidget otherWindow;
    TSpinEdit* box;
    QLineEdit* elsewhere;
    QMenu* menu;
    QList<int> changes;

    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        box = new TSpinEdit;
        elsewhere = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(elsewhere);
        menu = new QMenu(&window);
        menu->addAction(QStringLiteral("Çıkış"));
        otherWindow.resize(100, 50);
        box->setMinValue(1);
        box->setMaxValue(4);
        box->setValue(2);
        box->setFixedSize(49, 22);
        box->OnChange = [this](QObject* sender) {
            QCOMPARE(sender, box);
            changes << box->Value();
        };
    }

    // The window goes last and may still clamp the box as it loses the focus;
    // by then `changes` is gone.
    ~Fixture() { box->OnChange = nullptr; }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    QPoint upArrow() const { return QPoint(box->Button()->width() / 2, 2); }
    QPoint downArrow() const
    {
        return QPoint(box->Button()->width() / 2, box->Button()->height() - 3);
    }

    // Runs one step of a typed-out input sequence.
    void perform(const QString& action)
    {
        const QString arg = action.section(u':', 1);
        const QString verb = action.section(u':', 0, 0);
        if (verb == u"replace") { // select everything and type over it
            box->selectAll();
            QTest::keyClicks(box, arg);
        } else if (verb == u"type") {
            QTest::keyClicks(box, arg);
        } else if (verb == u"clear") {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
        } else if (verb == u"paste") {
            QGuiApplication::clipboard()->setText(arg);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (verb == u"home") {
            QTest::keyClick(box, Qt::Key_Home);
        } else if (verb == u"select-all") {
            box->selectAll();
        } else if (verb == u"x11-delete" || verb == u"x11-shift-delete") {
            // X11 hands Delete over with the text DEL (0x7f), Shift+Delete too.
            const Qt::KeyboardModifiers modifiers =
                verb == u"x11-shift-delete" ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, QStringLiteral("\x7f"),
                                modifiers);
        } else if (verb == u"clipboard") {
            QGuiApplication::clipboard()->setText(arg);
        } else if (verb == u"clipboard-is") {
            QCOMPARE(QGuiApplication::clipboard()->text(), arg);
        } else if (verb == u"undo") {
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        } else if (verb == u"leave") {
            elsewhere->setFocus();
        } else if (verb == u"popup") { // opened over the box, then closed
            menu->popup(box->mapToGlobal(QPoint(5, 5)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->isVisible());
            QVERIFY(box->hasFocus());
        } else if (verb == u"other-window") {
            otherWindow.show();
            QApplication::setActiveWindow(&otherWindow);
            QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
        } else if (verb == u"up") {
            QTest::keyClick(box, Qt::Key_Up);
        } else if (verb == u"down") {
            QTest::keyClick(box, Qt::Key_Down);
        } else if (verb == u"page-up") {
            QTest::keyClick(box, Qt::Key_PageUp);
        } else if (verb == u"wheel") { // one notch away from the user
            const QPointF at(5, 5);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        } else if (verb == u"enter") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (verb == u"click-up") {
            QTest::mouseClick(box->Button(), Qt::LeftButton, {}, upArrow());
        } else if (verb == u"click-down") {
            QTest::mouseClick(box->Button(), Qt::LeftButton, {}, downArrow());
        } else if (verb == u"right-click-up") {
            QTest::mouseClick(box->Button(), Qt::RightButton, {}, upArrow());
        } else if (verb == u"release-off-arrow") {
            QTest::mousePress(box->Button(), Qt::LeftButton, {}, upArrow());
            QTest::mouseMove(box->Button(), QPoint(-20, 2));
            QTest::mouseRelease(box->Button(), Qt::LeftButton, {}, QPoint(-20, 2));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
        }
    }
};

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digit") << "3" << 3;
        QTest::newRow("leading spaces") << "  3" << 3;
        QTest::newRow("plus") << "+4" << 4;
        QTest::newRow("minus") << "-2" << -2;
        QTest::newRow("minus zero") << "-0" << 0;
        QTest::newRow("outside the range, not clamped") << "7" << 7;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("overflow") << "2147483648" << 1;
        QTest::newRow("long overflow") << "99999999999999999999" << 1;
        QTest::newRow("hex") << "$A" << 10;
        QTest::newRow("hex lower case") << "$ff" << 255;
        QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
        QTest::newRow("hex nine digits") << "$123456789" << 1;
        QTest::newRow("hex without digits") << "$" << 1;
        QTest::newRow("hex with a sign") << "$-1" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("lone sign") << "-" << 1;
        QTest::newRow("decimal separator") << "1.5" << 1;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("trailing blank") << "3 " << 1;
        QTest::newRow("C hex") << "0x10" << 1;
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(parseSpinText(text, 1), value);
    }

    void inputSequences_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<int>("beeps");
        QTest::newRow("7, then leaving")
            << QStringList{"replace:7", "leave"} << "4" << QList<int>{7, 4} << 0;
        QTest::newRow("0, then leaving")
            << QStringList{"replace:0", "leave"} << "1" << QList<int>{0, 1} << 0;
        QTest::newRow("7, a popup menu opened and closed over the box")
            << QStringList{"replace:7", "popup"} << "7" << QList<int>{7} << 0;
        QTest::newRow("7, a popup menu, then leaving")
            << QStringList{"replace:7", "popup", "leave"} << "4" << QList<int>{7, 4} << 0;
        QTest::newRow("7, then another window")
            << QStringList{"replace:7", "other-window"} << "4" << QList<int>{7, 4} << 0;
        QTest::newRow("cleared, then leaving")
            << QStringList{"clear", "leave"} << "" << QList<int>{1} << 0;
        QTest::newRow("letters pasted, leaving, Up")
            << QStringList{"paste:abc", "leave", "up"} << "2" << QList<int>{1, 2} << 0;
        QTest::newRow("hex pasted") << QStringList{"paste:$3"} << "$3" << QList<int>{3} << 0;
        QTest::newRow("hex all bits, then leaving")
            << QStringList{"paste:$FFFFFFFF", "leave"} << "1" << QList<int>{-1, 1} << 0;
        QTest::newRow("Up stops at 4")
            << QStringList{"up", "up", "up"} << "4" << QList<int>{3, 4} << 0;
        QTest::newRow("Down stops at 1")
            << QStringList{"down", "down"} << "1" << QList<int>{1} << 0;
        QTest::newRow("Up from the largest number does not wrap")
            << QStringList{"paste:2147483647", "up"} << "4" << QList<int>{2147483647, 4} << 0;
        QTest::newRow("Down from the smallest number does not wrap")
            << QStringList{"paste:-2147483648", "down"} << "1" << QList<int>{int(-2147483648LL), 1}
            << 0;
        QTest::newRow("Page Up makes no step")
            << QStringList{"page-up"} << "2" << QList<int>{} << 0;
        QTest::newRow("the wheel makes no step")
            << QStringList{"wheel"} << "2" << QList<int>{} << 0;
        QTest::newRow("Enter beeps and does nothing else")
            << QStringList{"enter"} << "2" << QList<int>{} << 1;
        QTest::newRow("a letter is dropped with a beep")
            << QStringList{"type:x"} << "2" << QList<int>{} << 1;
        QTest::newRow("signs and digits are typed")
            << QStringList{"type:+", "type:-", "type:3"} << "2+-3" << QList<int>{1, 1, 1} << 0;
        QTest::newRow("Delete removes the character after the caret")
            << QStringList{"paste:31", "home", "x11-delete"} << "1" << QList<int>{31, 1} << 0;
        QTest::newRow("Delete removes the selection")
            << QStringList{"paste:34", "select-all", "x11-delete"} << "" << QList<int>{34, 1} << 0;
        QTest::newRow("Delete at the end changes nothing")
            << QStringList{"x11-delete"} << "2" << QList<int>{} << 0;
        QTest::newRow("Shift+Delete cuts") << QStringList{"paste:34", "clipboard:-", "select-all",
                                                          "x11-shift-delete", "clipboard-is:34"}
                                           << "" << QList<int>{34, 1} << 0;
        QTest::newRow("undo is a change")
            << QStringList{"replace:3", "undo"} << "2" << QList<int>{3, 2} << 0;
        QTest::newRow("arrow buttons step")
            << QStringList{"click-up", "click-up", "click-down"} << "3" << QList<int>{3, 4, 3} << 0;
        QTest::newRow("a right click on an arrow makes no step")
            << QStringList{"right-click-up"} << "2" << QList<int>{} << 0;
        QTest::newRow("a release off the arrow makes no step")
            << QStringList{"release-off-arrow"} << "2" << QList<int>{} << 0;
    }
    void inputSequences()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, text);
        QFETCH(QList<int>, changes);
        QFETCH(int, beeps);
        Fixture f;
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.box->setFocus();
        const int beepsBefore = beepCount();

        for (const QString& action : actions) {
            f.perform(action);
        }
        QCOMPARE(f.box->text(), text);
        QCOMPARE(f.changes, changes);
        QCOMPARE(beepCount() - beepsBefore, beeps);
    }

    void noChangeEventWhileBuilding()
    {
        Fixture f;
        QCOMPARE(f.box->text(), QStringLiteral("2"));
        QVERIFY(f.changes.isEmpty());
    }

    void arrowClickFocusesTheBoxAndSelectsAll()
    {
        Fixture f;
        f.window.show();
        QApplication::setActiveWindow(&f.window);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.elsewhere->setFocus();
        QTest::mousePress(f.box->Button(), Qt::LeftButton, {}, f.upArrow());
        QVERIFY(f.box->hasFocus());
        QCOMPARE(f.box->selectedText(), QStringLiteral("2"));
        QTest::mouseRelease(f.box->Button(), Qt::LeftButton, {}, f.upArrow());
        QCOMPARE(f.box->text(), QStringLiteral("3"));
    }

    void heldArrowRepeats()
    {
        Fixture f;
        f.box->setValue(1);
        f.changes.clear();
        f.window.show();
        TSpinButton* arrows = f.box->Button();

        QTest::mousePress(arrows, Qt::LeftButton, {}, f.upArrow());
        QVERIFY(arrows->repeatTimer().isActive());
        QCOMPARE(arrows->repeatTimer().interval(), TSpinButton::kFirstRepeatMs);
        QVERIFY(f.changes.isEmpty()); // the press alone makes no step

        // The timer's ticks at 400, 500, 600 and 700 ms.
        for (int tick = 0; tick < 4; ++tick) {
            arrows->autoRepeat();
            QCOMPARE(arrows->repeatTimer().interval(), TSpinButton::kRepeatMs);
        }
        QCOMPARE(f.box->text(), QStringLiteral("4"));
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, f.upArrow());
        QVERIFY(!arrows->repeatTimer().isActive());
        QCOMPARE(f.changes, (QList<int>{2, 3, 4}));
    }

    void repeatPausesWhileThePointerIsOffTheArrow()
    {
        Fixture f;
        f.window.show();
        TSpinButton* arrows = f.box->Button();
        QTest::mousePress(arrows, Qt::LeftButton, {}, f.upArrow());
        QTest::mouseMove(arrows, f.downArrow());
        arrows->autoRepeat();
        QCOMPARE(f.box->text(), QStringLiteral("2"));
        QTest::mouseMove(arrows, f.upArrow());
        arrows->autoRepeat();
        QCOMPARE(f.box->text(), QStringLiteral("3"));
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, f.downArrow());
        QCOMPARE(f.changes, QList<int>{3});
    }

    void heldArrowRepeatsOnTheRealTimer()
    {
        // One run on the real timer: the first repeat comes, and steps follow.
        Fixture f;
        f.box->setValue(1);
        f.changes.clear();
        f.window.show();
        QTest::mousePress(f.box->Button(), Qt::LeftButton, {}, f.upArrow());
        QTRY_COMPARE_WITH_TIMEOUT(f.box->text(), QStringLiteral("4"), 5000);
        QTest::mouseRelease(f.box->Button(), Qt::LeftButton, {}, f.upArrow());
        QCOMPARE(f.changes, (QList<int>{2, 3, 4}));
    }
};

OLVIRTA_TEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
