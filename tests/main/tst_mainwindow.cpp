// SPDX-License-Identifier: MIT
#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "desktop/systemcolours.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "main/tform1.h"
#include "main/tpanel.h"
#include "testapp.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Checks the main window as a user meets it: its size and flags, the place of its controls, focus
// and Tab order, the popup menu and the scroll bars. init() builds and shows a fresh TForm1 before
// a test function or data row runs, and cleanup() destroys it afterwards, so a window resized or
// closed by one test does not reach the next. Tests reach the controls through the form's own
// pointers, or by object name through control() where a data row names them. Results that need the
// event loop are awaited with the QTRY macros, the rest are compared at once.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TForm1> m_form;

    // The search goes through all levels, so controls inside Panel1 and GroupBox1 are found too. A
    // name that matches nothing gives null, which the callers check before use.
    QWidget* control(const QString& name) const { return m_form->findChild<QWidget*>(name); }

private slots:
    void init()
    {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        // Clicks, focus and grabs need a window that is really on screen. If this check fails, Qt
        // Test does not run the test function itself.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Runs after a failed test as well, so a window left with an open menu or an odd size goes
    // away here.
    void cleanup() { m_form.reset(); }

    void windowSettings()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Olvirta"));
        // Outer size, frame and title bar included.
        QTRY_COMPARE(m_form->frameGeometry().size(), QSize(591, 308));
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The colour is looked up through the role the client area paints its background with, so
        // the check holds whichever palette role that is.
        QCOMPARE(m_form->clientArea()->palette().color(m_form->clientArea()->backgroundRole()),
                 clBtnFace(m_form->palette()));
    }

    // The geometry is relative to the named parent. Image1 at (10, 10) with 150 x 70 inside the
    // 170 x 90 Panel1 leaves a margin of 10 on all four sides, as 10 + 150 + 10 = 170 and 10 + 70
    // + 10 = 90.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("FileListBox1") << "FileListBox1"
                                      << "clientArea" << QRect(200, 10, 180, 247);
        QTest::newRow("DirectoryListBox1") << "DirectoryListBox1"
                                           << "clientArea" << QRect(15, 10, 180, 223);
        QTest::newRow("DriveComboBox1") << "DriveComboBox1"
                                        << "clientArea" << QRect(15, 238, 180, 19);
        QTest::newRow("SpinEdit1") << "SpinEdit1"
                                   << "clientArea" << QRect(504, 224, 49, 22);
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "clientArea" << QRect(390, 117, 170, 73);
        QTest::newRow("SpeedButton1") << "SpeedButton1"
                                      << "GroupBox1" << QRect(15, 25, 35, 35);
        QTest::newRow("SpeedButton2") << "SpeedButton2"
                                      << "GroupBox1" << QRect(67, 25, 35, 35);
        QTest::newRow("SpeedButton3") << "SpeedButton3"
                                      << "GroupBox1" << QRect(119, 25, 35, 35);
        QTest::newRow("Panel1") << "Panel1"
                                << "clientArea" << QRect(390, 10, 170, 90);
        QTest::newRow("Image1") << "Image1"
                                << "Panel1" << QRect(10, 10, 150, 70);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QWidget* widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        // Checked before the geometry, because the same rectangle under another parent would be
        // another place in the window.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
    }

    // Label1 has no row in layout_data() because its size follows from text and font: only its
    // position is fixed, and its size must equal the size hint.
    void labelTakesTheSizeOfItsText()
    {
        QCOMPARE(m_form->Label1->text(), QStringLiteral("Glyphs Sayısı :"));
        QCOMPARE(m_form->Label1->pos(), QPoint(412, 224));
        QCOMPARE(m_form->Label1->size(), m_form->Label1->sizeHint());
        QCOMPARE(m_form->Label1->font().pixelSize(), 16);
        // QFontInfo tells which font was really found, while font() only tells what was asked for.
        // The check therefore needs Liberation Serif on the machine that runs the test.
        QCOMPARE(QFontInfo(m_form->Label1->font()).family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(QFontInfo(m_form->font()).pixelSize(), 11);
    }

    void groupBoxCaptionKeepsItsTrailingBlank()
    {
        QCOMPARE(m_form->GroupBox1->title(), QStringLiteral("Resmin butonlar üzerindeki hali "));
    }

    void initialSettingsOfTheControls()
    {
        QCOMPARE(m_form->FileListBox1->Mask(), QStringLiteral("*.bmp"));
        // The number box and the three buttons checked below must start with the same count, 2, or
        // the box would show a number the buttons do not use.
        QCOMPARE(m_form->SpinEdit1->Value(), 2);
        QVERIFY(m_form->SpeedButton1->isEnabled());
        QVERIFY(!m_form->SpeedButton2->isEnabled());
        QVERIFY(m_form->SpeedButton3->Down());
        QVERIFY(m_form->SpeedButton3->AllowAllUp());
        QCOMPARE(m_form->SpeedButton3->GroupIndex(), 1);
        for (TSpeedButton* button :
             {m_form->SpeedButton1, m_form->SpeedButton2, m_form->SpeedButton3}) {
            QCOMPARE(button->NumGlyphs(), 2);
        }
    }

    void panelBevels()
    {
        // A raised bevel is light at the top left and dark at the bottom right, a lowered one the
        // reverse. The panel is 170 x 90, so its last pixel is (169, 89), and the inner bevel lies
        // one pixel further in, at (1, 1) and (168, 88). The point (5, 5) is past both bevels and
        // still outside Image1, which begins at (10, 10).
        const QImage panel = m_form->Panel1->grab().toImage();
        const QPalette palette = m_form->Panel1->palette();
        // Raised outer bevel, lowered inner bevel, face inside.
        QCOMPARE(panel.pixelColor(0, 0).rgb(), clBtnHighlight(palette).rgb());
        QCOMPARE(panel.pixelColor(169, 89).rgb(), clBtnShadow(palette).rgb());
        QCOMPARE(panel.pixelColor(1, 1).rgb(), clBtnShadow(palette).rgb());
        QCOMPARE(panel.pixelColor(168, 88).rgb(), clBtnHighlight(palette).rgb());
        QCOMPARE(panel.pixelColor(5, 5).rgb(), clBtnFace(palette).rgb());
    }

    void firstActivationFocusesTheFileList()
    {
        // The test sets no focus itself: once the window is active, the focus must have come to
        // the list through the form.
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(QApplication::focusWidget(), m_form->FileListBox1);
    }

    void tabCyclesThroughTheFourControls()
    {
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_form->FileListBox1->setFocus();
        // The list the round starts from stands last, so the fourth Tab also proves that the order
        // closes into a cycle.
        const QList<QWidget*> expected = {m_form->DirectoryListBox1, m_form->DriveComboBox1,
                                          m_form->SpinEdit1, m_form->FileListBox1};
        for (QWidget* next : expected) {
            // The key goes to whichever widget holds the focus now, which may be an inner field of
            // the control reached by the Tab before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // A composite control may focus its own inner field.
            QVERIFY2(
                focus == next || next->isAncestorOf(focus),
                qPrintable(QStringLiteral("focus on %1, expected %2")
                               .arg(focus ? focus->objectName() : "nothing", next->objectName())));
        }
    }

    void popupMenuItems()
    {
        const QList<QAction*> actions = m_form->PopupMenu1->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0], m_form->k1);
        QCOMPARE(actions[0]->text(), QStringLiteral("Çıkış"));
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), QStringLiteral("Program Hakkında..."));
        // The separator is an action too and passes through the same check.
        for (QAction* action : actions) {
            QVERIFY(action->shortcut().isEmpty());
        }
    }

    void rightClickOpensThePopupAtThePointer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");
        // The file list and the drive box both end at 257 (10 + 247 and 238 + 19), so y = 275 lies
        // below them on the bare client area.
        QTest::newRow("empty window area") << "clientArea" << QPoint(300, 275);
        QTest::newRow("label") << "Label1" << QPoint(5, 5);
        QTest::newRow("preview image") << "Image1" << QPoint(20, 20);
        QTest::newRow("group box caption") << "GroupBox1" << QPoint(30, 4);
        QTest::newRow("disabled glyph button") << "SpeedButton2" << QPoint(17, 17);
        QTest::newRow("held-down glyph button") << "SpeedButton3" << QPoint(17, 17);
        QTest::newRow("file list") << "FileListBox1" << QPoint(50, 50);
        QTest::newRow("folder list") << "DirectoryListBox1" << QPoint(50, 50);
        QTest::newRow("number box") << "SpinEdit1" << QPoint(10, 10);
    }
    void rightClickOpensThePopupAtThePointer()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        QWidget* target = control(name);
        QVERIFY(target);
        // Deliver where the pointer is: the deepest widget there, as the window system does.
        QWidget* under = target->childAt(at) ? target->childAt(at) : target;
        // `at` counts from the named control, but the event needs the coordinates of the widget
        // that receives it, such as the viewport inside a list.
        const QPoint local = under->mapFrom(target, at);

        QTest::mousePress(under, Qt::RightButton, {}, local);
        QVERIFY2(!m_form->PopupMenu1->isVisible(), "the menu opens on release, not on press");
        QTest::mouseRelease(under, Qt::RightButton, {}, local);
        QVERIFY(m_form->PopupMenu1->isVisible());
        // The menu must stand at the clicked point on the screen, even when a child widget took
        // the click.
        QCOMPARE(m_form->PopupMenu1->pos(), target->mapToGlobal(at));
        m_form->PopupMenu1->close();
    }

    void rightClickOnAScrollBarOpensThePopup_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("horizontal") << Qt::Horizontal;
        QTest::newRow("vertical") << Qt::Vertical;
    }
    void rightClickOnAScrollBarOpensThePopup()
    {
        QFETCH(Qt::Orientation, orientation);
        // Too small both ways: GroupBox1 reaches x = 560 and the file list y = 257, so both bars
        // are needed.
        m_form->resize(400, 200);
        QScrollBar* bar = orientation == Qt::Horizontal
                              ? m_form->scrollArea()->horizontalScrollBar()
                              : m_form->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());

        // Any other menu would run its own loop: note it and close it.
        QStringList otherMenus;
        // A foreign menu's own loop would hold up the mouse press below, but timers still fire
        // inside it. Closing the popup from here lets the press return instead of hanging the
        // test.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup != nullptr && popup != m_form->PopupMenu1) {
                const auto* menu = qobject_cast<QMenu*>(popup);
                // The first entry of a menu tells in the failure message which menu it was; a
                // popup without entries is named by its class.
                otherMenus << (menu != nullptr && !menu->actions().isEmpty()
                                   ? menu->actions().first()->text()
                                   : popup->metaObject()->className());
                popup->close();
            }
        });
        watch.start(10);

        // Through the window, as the window system delivers a click: the press
        // also asks the control under the pointer for its context menu.
        const QPoint middle = bar->rect().center();
        const QPoint inWindow = bar->mapTo(m_form.get(), middle);
        QTest::mousePress(m_form->windowHandle(), Qt::RightButton, {}, inWindow);
        QTest::mouseRelease(m_form->windowHandle(), Qt::RightButton, {}, inWindow);
        // Waits for either outcome, so that a foreign menu is reported by name and not as a
        // timeout.
        QTRY_VERIFY(m_form->PopupMenu1->isVisible() || !otherMenus.isEmpty());
        QVERIFY2(otherMenus.isEmpty(),
                 qPrintable(QStringLiteral("another menu opened: ") + otherMenus.join(u',')));
        QVERIFY(m_form->PopupMenu1->isVisible());
        m_form->PopupMenu1->close();
    }

    void leftClickOpensNoMenu()
    {
        // The same point as the "empty window area" row of the right-click test, so the mouse
        // button alone makes the difference.
        QTest::mouseClick(m_form->clientArea(), Qt::LeftButton, {}, QPoint(300, 275));
        QVERIFY(!m_form->PopupMenu1->isVisible());
    }

    void exitCommandClosesTheWindowAfterTheMenu()
    {
        m_form->k1->trigger();
        // No events have been processed since trigger(), so the window must still be there; the
        // wait below runs the event loop in which it closes.
        QVERIFY2(m_form->isVisible(), "the command runs once the menu has closed");
        QTRY_VERIFY(!m_form->isVisible());
    }

    void scrollBarsFollowTheWindowSize()
    {
        QScrollArea* area = m_form->scrollArea();
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());

        // The width of 540 cuts off the controls that end at x = 560.
        m_form->resize(540, 304);
        QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
        QCOMPARE(area->horizontalScrollBar()->singleStep(), 8);
        QCOMPARE(m_form->GroupBox1->geometry(), QRect(390, 117, 170, 73)); // nothing moves

        // The height of 240 cuts off the lists that end at 257. The vertical bar takes some of the
        // 587 pixels of width, yet enough must remain that no horizontal bar follows.
        m_form->resize(587, 240);
        QTRY_VERIFY(area->verticalScrollBar()->isVisible() &&
                    !area->horizontalScrollBar()->isVisible());
        QCOMPARE(area->verticalScrollBar()->singleStep(), 8);

        // With room both ways again, the two bars must go as they came.
        m_form->resize(587, 304);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible() &&
                    !area->horizontalScrollBar()->isVisible());
    }
};

OLVIRTA_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
