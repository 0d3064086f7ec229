// SPDX-License-Identifier: MIT
#include "browserfixture.h"
#include "testapp.h"

#include "browser/tdirectorylistbox.h"
#include "browser/tdrivecombobox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The three controls as the window links them, on made-up volumes whose mount
// points are folders of a temporary tree: "a" a fixed disk, "b" a removable
// one, "c" a RAM disk.
struct Browser {
    // The start folder is made current before the controls exist, as the lists begin there. The
    // mounts go in while linking, before anything is shown, so the box has its entries and its
    // choice by the time a test looks.
    explicit Browser(const QString& start, const QList<MountRecord>& mounts)
    {
        const auto cwd = currentFolderFor(start);
        files = std::make_unique<TFileListBox>();
        folders = std::make_unique<TDirectoryListBox>();
        drives = std::make_unique<TDriveComboBox>();
        linkAsTheWindowDoes(*files, *folders, *drives, mounts);
        drives->setGeometry(15, 238, 180, 19);
        files->show();
        folders->show();
        drives->show();
    }

    // A key pressed in the closed box; the choice it makes runs from the event loop.
    void key(Qt::Key key) const
    {
        QTest::keyClick(drives.get(), key);
        // Without this a test would compare the state from before the choice.
        QCoreApplication::processEvents();
    }

    // Destroyed in reverse order: the drive box first, then the folder list, then the file list
    // that the others lead to.
    std::unique_ptr<TFileListBox> files;
    std::unique_ptr<TDirectoryListBox> folders;
    std::unique_ptr<TDriveComboBox> drives;
};

// The mounts are given in the order a, c, b, so that the entries come out as a, b, c only if the
// box sorts them. A test must declare its Volumes before its Browser, so that the folders outlast
// the controls.
struct Volumes {
    Volumes()
        : tree({"a/pics/one.bmp", "a/pics/deep/", "a/top.bmp", "b/two.bmp", "b/x/three.bmp",
                "c/four.bmp"}),
          mounts({{QFile::encodeName(tree.path("a")), "/dev/sda1", "ext4", "Disk A", false},
                  {QFile::encodeName(tree.path("c")), "tmpfs", "tmpfs", "", false},
                  {QFile::encodeName(tree.path("b")), "/dev/sdb1", "vfat", "STICK", true}})
    {
    }
    // Must stay above mounts: members are initialised in the order of their declaration, and the
    // mount records take their paths from the tree.
    FolderTree tree;
    QList<MountRecord> mounts;
};

} // namespace

// Covers the way from a choice in the drive box to the folder list, from there to the file list
// and the working folder, and back again when the folder list moves to another volume. Tests use
// indexes 0, 1 and 2 for the volumes a, b and c. Choices made by key run from the event loop, so
// they go through Browser::key, which waits for them, while chooseEntry and openRow have taken
// effect when they return. ErrorBoxRecorder has to exist before the step that may fail, as it
// collects the message texts.
class TestDriveComboBox : public QObject {
    Q_OBJECT
private slots:
    void entriesInMountPointOrderWithTheStartVolumeChosen()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        QStringList texts;
        for (int i = 0; i < browser.drives->count(); ++i) {
            texts << browser.drives->itemText(i);
        }
        // The fixed disk shows its label in lower case, the removable one no label at all, and the
        // RAM disk, which has an empty label, a pair of empty brackets.
        QCOMPARE(texts, QStringList({v.tree.path("a") + ": [disk a]", v.tree.path("b") + ":",
                                     v.tree.path("c") + ": []"}));
        QCOMPARE(browser.drives->currentIndex(), 0);
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("a"));
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics"));
    }

    void aStartOutsideEveryVolumeChoosesNone()
    {
        Volumes v;
        // The root of the tree is the parent of the three mount points and so lies on none of
        // them.
        Browser browser(v.tree.root(), v.mounts);
        QCOMPARE(browser.drives->currentIndex(), -1);
        QCOMPARE(pathText(browser.drives->Drive()), QString());
        browser.key(Qt::Key_Down); // the first entry
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a"));
    }

    void keysInTheClosedBoxMoveTheListsAtOnce()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        // The start on "a" counts as a visit: its folder "a/pics" is what the way back must find,
        // while "b" has none yet.
        browser.key(Qt::Key_Down);
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("b"));
        // The first visit to a volume goes to its mount point.
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("b"));
        QCOMPARE(pathText(browser.files->Directory()), v.tree.path("b"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"two.bmp"});

        // Back on a volume seen before: the folder last shown there.
        browser.key(Qt::Key_Up);
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("a"));
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"one.bmp"});
    }

    void aVolumeRemembersTheLastFolderOpenedOnIt()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        // "a/pics" has one subfolder, which stands on the row right after the current one.
        browser.folders->openRow(browser.folders->currentFolderRow() + 1); // "deep"
        // Goes from the first entry to the last in one step, so "b" is not visited on the way.
        browser.key(Qt::Key_End);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("c"));
        browser.key(Qt::Key_Home);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics/deep"));
    }

    void aRememberedFolderThatIsGoneFallsBackToTheMountPoint()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        browser.folders->openRow(browser.folders->currentFolderRow() + 1); // "deep"
        browser.key(Qt::Key_End);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("c"));
        // Takes "deep" along, so neither of the folders shown on this volume so far is left.
        QVERIFY(QDir(v.tree.path("a/pics")).removeRecursively());
        ErrorBoxRecorder box;

        browser.key(Qt::Key_Home);
        // The fallback is silent: going to the mount point is no error for the user.
        QCOMPARE(box.texts, QStringList());
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("a"));
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a"));
        QCOMPARE(pathText(browser.files->Directory()), v.tree.path("a"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"top.bmp"});
    }

    // A delta of 120 is one notch of an ordinary wheel, negative when turned towards the user.
    void theWheelOverTheClosedBoxDoesNothing_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("delta");
        QTest::newRow("without focus, down") << false << -120;
        QTest::newRow("without focus, up") << false << 120;
        QTest::newRow("with focus, down") << true << -120;
    }
    void theWheelOverTheClosedBoxDoesNothing()
    {
        QFETCH(bool, focused);
        QFETCH(int, delta);
        Volumes v;
        // There is an entry on either side, so a turn in either direction would have somewhere to
        // go.
        Browser browser(v.tree.path("b"), v.mounts); // the middle entry
        if (focused) {
            browser.drives->setFocus();
        }
        const QPointF centre = QRectF(browser.drives->rect()).center();
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(centre, browser.drives->mapToGlobal(centre), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            // Sent straight to the box, this tests only its own handling of the event. What the
            // application does with the focus on the way is left to the next test.
            QCoreApplication::sendEvent(browser.drives.get(), &wheel);
        }
        // A choice takes effect from the event loop, so a wrong one would go unnoticed if the
        // state were compared at once.
        QCoreApplication::processEvents();
        QCOMPARE(browser.drives->currentIndex(), 1);
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("b"));
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("b"));
        QCOMPARE(pathText(browser.files->Directory()), v.tree.path("b"));
    }

    // A wheel turn as the window system delivers it, over the closed box,
    // while the file list has the keyboard focus: the focus stays there, so
    // the next Down moves the file list's selection, not the lists to another
    // volume.
    void theWheelOverTheClosedBoxLeavesTheFocusAlone_data()
    {
        QTest::addColumn<int>("delta");
        QTest::newRow("down") << -120;
        QTest::newRow("up") << 120;
    }
    void theWheelOverTheClosedBoxLeavesTheFocusAlone()
    {
        QFETCH(int, delta);
        Volumes v;
        const auto cwd = currentFolderFor(v.tree.path("b"));
        // Owns the three controls made below and deletes them at the end of the test. They share
        // one real window here because the keyboard focus has to move, or stay, between siblings.
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        auto* files = new TFileListBox(&window);
        auto* folders = new TDirectoryListBox(&window);
        auto* drives = new TDriveComboBox(&window);
        linkAsTheWindowDoes(*files, *folders, *drives, v.mounts);
        files->setGeometry(10, 10, 180, 200);
        folders->setGeometry(200, 10, 180, 200);
        drives->setGeometry(200, 230, 180, 19);
        window.show();
        window.activateWindow();
        // Only the active window can hold the application's focus widget, so setFocus would show
        // no result before this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        files->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), files);

        const QPointF at = drives->mapTo(&window, QRectF(drives->rect()).center());
        // Goes in where the platform's own events do, so the application picks the receiver and
        // applies the focus policy, which sendEvent to the box would skip. It wants the position
        // both within the window and on the screen.
        QWindowSystemInterface::handleWheelEvent(window.windowHandle(), at, window.mapToGlobal(at),
                                                 QPoint(), QPoint(0, delta), Qt::NoModifier);
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), files);

        // With no widget given, Qt Test sends the key to whatever has the focus. Had the box taken
        // it, Down would choose the third volume.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down); // to the focus
        QCoreApplication::processEvents();
        QCOMPARE(drives->currentIndex(), 1);
        QCOMPARE(pathText(folders->Directory()), v.tree.path("b"));
        // The first Down in a list without a selection chooses its first entry.
        QCOMPARE(files->ItemIndex(), 0);
        QCOMPARE(pathText(files->SelectedPath()), v.tree.path("b/two.bmp"));
    }

    void theWorkingFolderFollowsTheFileList()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        browser.key(Qt::Key_Down);
        QCOMPARE(QDir::currentPath(), v.tree.path("b"));
        browser.folders->openRow(browser.folders->currentFolderRow() + 1); // "x"
        QCOMPARE(QDir::currentPath(), v.tree.path("b/x"));
        // A volume that cannot be entered leaves it where it is.
        QVERIFY(QDir(v.tree.path("c")).removeRecursively());
        ErrorBoxRecorder box;
        browser.key(Qt::Key_Down);
        QCOMPARE(box.texts, QStringList{"File not found."});
        QCOMPARE(QDir::currentPath(), v.tree.path("b/x"));
    }

    void theBoxFollowsTheFolderListOntoAnotherVolume()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        // Moves the folder list directly, without the box, which must then find the volume that
        // holds the path.
        browser.folders->setDirectory(pathBytes(v.tree.path("b/x")));
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("b"));
        QCOMPARE(browser.drives->currentIndex(), 1);
        browser.key(Qt::Key_Up);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics"));
        browser.key(Qt::Key_Down);
        // A folder reached through the folder list is remembered like any other, so the way back
        // does not end at the mount point "b".
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("b/x"));
    }

    void leavingEveryVolumeChoosesNone()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        browser.folders->openRow(0); // "/", on none of the made-up volumes
        QCOMPARE(pathText(browser.drives->Drive()), QString());
        QCOMPARE(browser.drives->currentIndex(), -1);
        // With no entry chosen, index 0 is a real change, and the folder last shown on that volume
        // is still known.
        browser.drives->chooseEntry(0);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics"));
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("a"));
    }

    void aVolumeThatCannotBeEnteredLeavesTheListsAlone()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        QVERIFY(QDir(v.tree.path("c")).removeRecursively());
        ErrorBoxRecorder box;

        browser.key(Qt::Key_End);
        QCOMPARE(box.texts, QStringList{"File not found."});
        // The box keeps the failed choice while the lists stay on "a". The two now disagree, and
        // the steps below depend on that state.
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("c"));
        QCOMPARE(browser.drives->currentIndex(), 2);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("a/pics"));
        QCOMPARE(pathText(browser.files->Directory()), v.tree.path("a/pics"));

        // The same volume again: it is the current one already, nothing happens.
        browser.drives->chooseEntry(2);
        // Still the one message from before: a second attempt would have added another.
        QCOMPARE(box.texts.size(), 1);

        // The volume the lists still show: the box comes back in line, and
        // nothing is read again (the new file and folder stay unseen).
        v.tree.add({"a/pics/new.bmp", "a/pics/newfolder/"});
        browser.key(Qt::Key_Home);
        QCOMPARE(box.texts.size(), 1);
        QCOMPARE(pathText(browser.drives->Drive()), v.tree.path("a"));
        QCOMPARE(browser.drives->currentIndex(), 0);
        QCOMPARE(itemsOf(*browser.files), QStringList{"one.bmp"});
        // "newfolder" sorts after "deep", so it would be the last row if the folder had been read
        // again.
        QCOMPARE(browser.folders->rows().back().text, QStringLiteral("deep"));

        // Any other volume works as usual.
        browser.key(Qt::Key_Down);
        QCOMPARE(pathText(browser.folders->Directory()), v.tree.path("b"));
    }

    void aClickInTheOpenedListChooses()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        browser.drives->showPopup();
        QAbstractItemView* view = browser.drives->view();
        // The popup may take a few turns of the event loop to appear, and its rows have no usable
        // rectangles before that.
        QTRY_VERIFY(view->isVisible());
        const QRect second = view->visualRect(view->model()->index(1, 0));
        QCOMPARE(second.height(), 13);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QCoreApplication::processEvents();
        // The choice may come only after the popup has closed, so this tries again for a while
        // instead of comparing once.
        QTRY_COMPARE(pathText(browser.folders->Directory()), v.tree.path("b"));
        QVERIFY(!view->isVisible());
    }

    void theOpenedListShowsAtMostEightEntries()
    {
        FolderTree tree;
        QList<MountRecord> mounts;
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("v%1/").arg(i);
            tree.add({name});
            // The slash that made the tree create a folder is cut off again: "v0/" gives the mount
            // point "v0".
            mounts.append(
                {QFile::encodeName(tree.path(name.chopped(1))), "/dev/sdx", "ext4", "", false});
        }
        Browser browser(tree.path("v0"), mounts);
        browser.drives->showPopup();
        QAbstractItemView* view = browser.drives->view();
        QTRY_VERIFY(view->isVisible());
        // The division drops a started row, so heights from 104 to 116 pixels pass as eight
        // entries of 13. Ten volumes are there, more than may show.
        QCOMPARE(view->viewport()->height() / 13, 8);
        browser.drives->hidePopup();
    }

    void drawsTheChosenEntryWithItsPicture()
    {
        Volumes v;
        Browser browser(v.tree.path("a/pics"), v.mounts);
        QCOMPARE(browser.drives->entryHeight(), 13);
        const QImage image = browser.drives->grab().toImage();
        QStyleOptionComboBox option;
        option.initFrom(browser.drives.get());
        // Asks the style where the entry is drawn, so that the numbers below do not depend on the
        // width of its frame.
        const QRect field = browser.drives->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, browser.drives.get());
        // Centres the 13-pixel entry in the field: a field 15 pixels high leaves one pixel above
        // it.
        const int entryTop = field.top() + (field.height() - 13) / 2;
        const int pictureTop = entryTop + 1; // 11 pixels high, centred in 13
        // The entry is drawn on the highlight colour when the box has the focus, and whether it
        // has it depends on how the window came up.
        const QColor background = browser.drives->hasFocus()
                                      ? browser.drives->palette().color(QPalette::Highlight)
                                      : browser.drives->palette().color(QPalette::Base);
        // The fixed-disk picture: its outline starts at its third column, on
        // its third row; the corner beside it is transparent.
        QCOMPARE(image.pixelColor(field.left() + 2 + 2, pictureTop + 2), QColor(Qt::black));
        QCOMPARE(image.pixelColor(field.left() + 2 + 0, pictureTop + 2), background);
        // The text starts 22 pixels from the left of the entry.
        int firstInk = -1;
        // Starts 4 pixels before the expected place, so text drawn too far left is found as well.
        for (int x = field.left() + 18; x < field.left() + 30 && firstInk < 0; ++x) {
            for (int y = entryTop; y < entryTop + 13; ++y) {
                if (image.pixelColor(x, y) != background) {
                    firstInk = x;
                    break;
                }
            }
        }
        // The extra pixel allows for the first letter's bearing. Without ink the value is -1 and
        // fails the check.
        QVERIFY2(firstInk >= field.left() + 22 && firstInk <= field.left() + 23,
                 qPrintable(QString::number(firstInk - field.left())));
    }
};

OLVIRTA_TEST_MAIN(TestDriveComboBox)
#include "tst_drivecombobox.moc"
