// SPDX-License-Identifier: MIT
#include "browserfixture.h"
#include "testapp.h"

#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"
#include "platform/exceptions.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <memory>

namespace {

// A file list on `folder`, shown (so it has read), with its click events counted.
struct ShownList {
    // The folder is made current before the list is created, because the list takes its start from
    // there. Font, mask and size are set before show, which is when the list reads.
    explicit ShownList(const QString& folder)
    {
        const auto start = currentFolderFor(folder);
        list = std::make_unique<TFileListBox>();
        list->setFont(formFont()); // as the window gives it
        list->setMask(QStringLiteral("*.bmp"));
        list->setGeometry(0, 0, 180, 247);
        list->OnClick = [this](QObject* sender) {
            // A wrong sender returns from the handler here, so the click is also missing from the
            // recorded paths.
            QCOMPARE(sender, list.get());
            // Read during the event and not after it, which proves that the selection is already
            // in place when OnClick fires.
            paths << QFile::decodeName(list->SelectedPath());
        };
        list->show();
    }

    QPoint rowCentre(int row) const
    {
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    std::unique_ptr<TFileListBox> list;
    QStringList paths; // SelectedPath at each click event
};

// The tooltip on screen, if one shows.
const QWidget* visibleTooltip()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

QStringList numberedNames(int count, const QString& folder = QString())
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Padded to three digits, "pic000.bmp", "pic001.bmp" and so on, so that sorting by name
        // keeps the order of the numbers up to 1000 files. The folder must bring its own slash, as
        // in "many/".
        names << folder + QStringLiteral("pic%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
    }
    return names;
}

} // namespace

// Covers a file list on its own: what it reads and when, how keys and clicks select, when OnClick
// fires, what a change of folder keeps or clears, and how names are drawn. Tests act through a
// ShownList, whose recorded paths tell both how often the event fired and what was selected at
// that time. Calls to setDirectory are made directly, so a failure arrives here as an exception
// and not as a message box.
class TestFileListBox : public QObject {
    Q_OBJECT
private slots:
    void readsNothingUntilShown()
    {
        FolderTree tree({"a.bmp"});
        const auto start = currentFolderFor(tree.root());
        TFileListBox list;
        list.setFont(formFont());
        list.setMask(QStringLiteral("*.bmp"));
        // The folder is known as soon as the list exists; its files are read only by show.
        QCOMPARE(pathText(list.Directory()), tree.root());
        QVERIFY(list.Items().empty());
        list.show();
        QCOMPARE(itemsOf(list), QStringList({"a.bmp"}));
        QCOMPARE(list.ItemIndex(), -1);
        QCOMPARE(list.SelectedPath(), QByteArray());
    }

    void listsMatchingPlainFilesSortedWithoutCase()
    {
        // Each name that must be missing has its own reason: "x.bmp.txt" and "a.bmpx" do not match
        // the mask to the end, ".x.bmp" is hidden and "pics.bmp" is a folder.
        FolderTree tree({"LOGO.BMP", "x.bmp.txt", ".x.bmp", "pics.bmp/", "b.bmp", "Apple.bmp",
                         "apple.BMP", "_under.bmp", "Zed.bmp", "a.bmpx"});
        ShownList shown(tree.root());
        // The underscore comes first, as it does when names are compared in lower case; in upper
        // case it would follow "Zed". The two apples are equal without case, and the one with the
        // capital letter goes first.
        QCOMPARE(itemsOf(*shown.list), QStringList({"_under.bmp", "Apple.bmp", "apple.BMP", "b.bmp",
                                                    "LOGO.BMP", "Zed.bmp"}));
    }

    void selectedPathJoinsFolderAndName()
    {
        FolderTree tree({"pics/Logo.bmp"});
        ShownList shown(tree.path("pics"));
        // Without a selection the path is empty, not the folder alone.
        QCOMPARE(shown.list->SelectedPath(), QByteArray());
        QTest::keyClick(shown.list.get(), Qt::Key_Down);
        QCOMPARE(shown.list->SelectedPath(), QFile::encodeName(tree.path("pics/Logo.bmp")));
    }

    void keysFireOneClickPerSelection_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("clicked");
        QTest::newRow("down three times") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
                                          << QStringList{"a.bmp", "b.bmp", "c.bmp"};
        // Down on the last entry leaves the selection as it is, and only a changed selection fires
        // for a key.
        QTest::newRow("down past the end fires nothing more")
            << QList<int>{Qt::Key_End, Qt::Key_Down, Qt::Key_Down} << QStringList{"e.bmp"};
        // Left works as Up does, one entry back.
        QTest::newRow("up from the end") << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Left}
                                         << QStringList{"e.bmp", "d.bmp", "c.bmp"};
        QTest::newRow("home and end")
            << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Home} << QStringList{"e.bmp", "a.bmp"};
        // Five names fit on one page, so a page down ends at the last entry and a page up at the
        // first.
        QTest::newRow("page down stops at the last")
            << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << QStringList{"e.bmp", "a.bmp"};
        // The search goes round: from "c.bmp" the letter A finds a name further up.
        QTest::newRow("a letter jumps to the next name with it")
            << QList<int>{Qt::Key_C, Qt::Key_A} << QStringList{"c.bmp", "a.bmp"};
        QTest::newRow("a letter without a name does nothing")
            << QList<int>{Qt::Key_Down, Qt::Key_X} << QStringList{"a.bmp"};
    }
    void keysFireOneClickPerSelection()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, clicked);
        FolderTree tree({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
        ShownList shown(tree.root());
        for (int key : keys) {
            QTest::keyClick(shown.list.get(), static_cast<Qt::Key>(key));
        }
        QStringList expected;
        for (const QString& name : clicked) {
            // The table holds bare names because the temporary folder is known only now; the
            // events give full paths.
            expected << tree.path(name);
        }
        QCOMPARE(shown.paths, expected);
    }

    void aPageKeyMovesByAPage()
    {
        // Enough names that two pages down do not reach the end, which would hide the real step.
        FolderTree tree(numberedNames(60));
        ShownList shown(tree.root());
        QTest::keyClick(shown.list.get(), Qt::Key_Home);
        QTest::keyClick(shown.list.get(), Qt::Key_PageDown);
        // 243 pixels of rows of 13 show 18 whole rows; a page keeps one in view.
        QCOMPARE(shown.list->ItemIndex(), 17);
        QTest::keyClick(shown.list.get(), Qt::Key_PageDown);
        QCOMPARE(shown.list->ItemIndex(), 34);
        // One event for each of the three keys, Home among them, since nothing was selected before
        // it.
        QCOMPARE(shown.paths.size(), 3);
    }

    void aClickOnAnEntryFiresWithItSelected()
    {
        FolderTree tree({"a.bmp", "b.bmp", "c.bmp"});
        ShownList shown(tree.root());
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.rowCentre(1));
        QCOMPARE(shown.paths, QStringList{tree.path("b.bmp")});
        // Clicking the selected entry again is a click all the same.
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.rowCentre(1));
        // A mouse click differs from a key here: it fires even when the selection stays the same.
        QCOMPARE(shown.paths, QStringList({tree.path("b.bmp"), tree.path("b.bmp")}));
    }

    void clicksThatSelectNothing()
    {
        FolderTree tree({"a.bmp", "b.bmp"});
        ShownList shown(tree.root());
        QTest::mouseClick(shown.list->viewport(), Qt::RightButton, {}, shown.rowCentre(0));
        QTest::mouseClick(shown.list->viewport(), Qt::MiddleButton, {}, shown.rowCentre(1));
        // Two names of 13 pixels end at 26, so a height of 200 is well within the empty part of
        // the list.
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {},
                          QPoint(20, 200)); // below the names
        QCOMPARE(shown.list->ItemIndex(), -1);
        QVERIFY(shown.paths.isEmpty());
        // Nor does a right click take a selection away.
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.rowCentre(0));
        QTest::mouseClick(shown.list->viewport(), Qt::RightButton, {}, shown.rowCentre(1));
        QCOMPARE(shown.list->ItemIndex(), 0);
        QCOMPARE(shown.paths.size(), 1);
    }

    void changingFolderClearsTheSelectionSilently()
    {
        FolderTree tree({"one/a.bmp", "one/b.bmp", "two/c.bmp"});
        ShownList shown(tree.path("one"));
        QTest::keyClick(shown.list.get(), Qt::Key_Down);
        QCOMPARE(shown.paths.size(), 1);
        shown.list->setDirectory(pathBytes(tree.path("two")));
        QCOMPARE(itemsOf(*shown.list), QStringList{"c.bmp"});
        QCOMPARE(shown.list->ItemIndex(), -1);
        QCOMPARE(shown.list->SelectedPath(), QByteArray());
        // The one event is from the key above. A selection that goes away with its folder is not
        // reported.
        QCOMPARE(shown.paths.size(), 1);
    }

    void readsAnewOnlyWhenTheFolderChanges()
    {
        FolderTree tree({"one/a.bmp", "two/"});
        ShownList shown(tree.path("one"));
        // Added behind the list's back: it shows only after a real reading of the folder.
        tree.add({"one/new.bmp"});
        shown.list->setDirectory(pathBytes(tree.path("one")));
        QCOMPARE(itemsOf(*shown.list), QStringList{"a.bmp"});
        // A detour over another folder is what makes the list read "one" again.
        shown.list->setDirectory(pathBytes(tree.path("two")));
        shown.list->setDirectory(
            pathBytes(tree.path("one") + u'/')); // the same folder, differently written
        QCOMPARE(itemsOf(*shown.list), QStringList({"a.bmp", "new.bmp"}));
        // The trailing slash is gone, so the folder is kept in one form however it was written.
        QCOMPARE(pathText(shown.list->Directory()), tree.path("one"));
    }

    void foldersDifferingInCaseAreDifferent()
    {
        FolderTree tree({"Pics/upper.bmp", "pics/lower.bmp"});
        ShownList shown(tree.path("Pics"));
        shown.list->setDirectory(pathBytes(tree.path("pics")));
        QCOMPARE(itemsOf(*shown.list), QStringList{"lower.bmp"});
    }

    void aFolderThatCannotBeEnteredChangesNothing_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Pairs the system's error number with the code and the text that the exception must
        // carry: ENOENT gives 2, EACCES gives 5.
        QTest::newRow("vanished") << ENOENT << 2 << "File not found";
        QTest::newRow("refused") << EACCES << 5 << "File access denied";
    }
    void aFolderThatCannotBeEnteredChangesNothing()
    {
        QFETCH(int, error);
        QFETCH(int, code);
        QFETCH(QString, text);
        FolderTree tree({"one/a.bmp", "two/b.bmp"});
        ShownList shown(tree.path("one"));
        QTest::keyClick(shown.list.get(), Qt::Key_Down);
        // The folder itself exists; the replaced check alone turns it down, so both errors can be
        // had without touching the disk. It must be held until setDirectory has been called.
        const auto check = replaceFor(setFolderCheck, refusing(tree.path("two"), error));
        try {
            shown.list->setDirectory(pathBytes(tree.path("two")));
            // Reached only if nothing was thrown. QFAIL returns from the test, so the checks below
            // are not run then.
            QFAIL("the change did not fail");
        } catch (const EInOutError& failure) {
            QCOMPARE(failure.errorCode(), code);
            QCOMPARE(QString::fromStdString(failure.message()), text);
        }
        QCOMPARE(pathText(shown.list->Directory()), tree.path("one"));
        QCOMPARE(itemsOf(*shown.list), QStringList{"a.bmp"});
        // The selection is the last thing to be lost if the list cleared itself before asking
        // whether it may enter the new folder.
        QCOMPARE(shown.list->SelectedPath(), QFile::encodeName(tree.path("one/a.bmp")));
    }

    void theBusyPointerShowsFromThe101stEntry_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("firstBusyEntry");
        QTest::newRow("150 files") << 150 << 101;
        // A 0 in the second column stands for a pointer that never turns busy.
        QTest::newRow("100 files") << 100 << 0;
        QTest::newRow("101 files") << 101 << 101;
    }
    void theBusyPointerShowsFromThe101stEntry()
    {
        QFETCH(int, files);
        QFETCH(int, firstBusyEntry);
        FolderTree tree({"empty/"});
        tree.add(numberedNames(files, "many/"));
        // Starts on an empty folder, so that the files are read by setDirectory, after the
        // observer is in place.
        ShownList shown(tree.path("empty"));
        QList<int> busyEntries;
        shown.list->setReadObserver([&busyEntries](int entries) {
            // Null when no pointer has been set over the normal one, so this has to be checked
            // before its shape is asked for.
            const QCursor* cursor = QApplication::overrideCursor();
            if (cursor != nullptr && cursor->shape() == Qt::WaitCursor) {
                busyEntries << entries;
            }
        });
        shown.list->setDirectory(pathBytes(tree.path("many")));
        QCOMPARE(static_cast<int>(shown.list->Items().size()), files);
        // The busy pointer must be taken back by the end of the reading.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        if (firstBusyEntry == 0) {
            QVERIFY(busyEntries.isEmpty());
        } else {
            // The observer sees the busy pointer at every entry from the first busy one to the
            // last: for 150 files at 101 to 150, which is 50 times, and for 101 files once.
            QCOMPARE(busyEntries.size(), files - firstBusyEntry + 1);
            QCOMPARE(busyEntries.first(), firstBusyEntry);
        }
    }

    void theBusyPointerGoesAlsoWhenReadingFails()
    {
        FolderTree tree({"empty/"});
        tree.add(numberedNames(150, "many/"));
        ShownList shown(tree.path("empty"));
        // Override pointers form a stack. With one already there the test can tell that the list
        // takes away its own and no more.
        QApplication::setOverrideCursor(Qt::PointingHandCursor); // the pointer shown before
        shown.list->setReadObserver([](int entries) {
            // Past the 101st entry, so the busy pointer is up when the reading breaks off.
            if (entries == 120) {
                throw Exception("out of luck");
            }
        });
        QVERIFY_THROWS_EXCEPTION(Exception, shown.list->setDirectory(pathBytes(tree.path("many"))));
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        // Takes away the test's own pointer; a further one left by the list would then show in the
        // next check, and would otherwise stay for later tests.
        QApplication::restoreOverrideCursor();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A name cut at the list's edge shows whole in a tooltip: as it is, never
    // taken for markup, and within the screen, wrapped into lines when it is
    // wider than the screen, never cut. (CTest runs this also on a screen
    // 1024 pixels wide.)
    void aNameCutAtTheEdgeShowsWholeInATooltip_data()
    {
        // With the four characters of the ending this makes 255 bytes, the longest file name that
        // common Linux file systems allow.
        const QString longStem(251, u'L');
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("cut at the edge")
            << "a-very-long-name-that-the-list-cannot-show-in-its-width.bmp" << true;
        QTest::newRow("fits") << "short.bmp" << false;
        QTest::newRow("255 bytes, .bmp") << longStem + ".bmp" << true;
        QTest::newRow("255 bytes, .BMP") << longStem + ".BMP" << true;
        // Holds tags and an entity, which would vanish or change if the tooltip read the name as
        // rich text.
        QTest::newRow("looks like markup")
            << "<b>bold<i> name that the list cannot show whole &amp; more.bmp" << true;
        // Rich text would draw each run of blanks as one.
        QTest::newRow("blanks kept")
            << "two  blanks   three    four in a name too long to show.bmp" << true;
    }
    void aNameCutAtTheEdgeShowsWholeInATooltip()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        FolderTree tree({name});
        // The underscore keeps the name apart from the table's column "shown".
        ShownList shown_(tree.root());
        // A tooltip left from an earlier row would make the check of visibility below pass for the
        // wrong reason.
        QToolTip::hideText();
        const QPoint at = shown_.rowCentre(0);
        QHelpEvent help(QEvent::ToolTip, at, shown_.list->viewport()->mapToGlobal(at));
        // Sent to the viewport directly, so there is no waiting for the pointer to rest over the
        // name.
        QCoreApplication::sendEvent(shown_.list->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), shown);
        if (shown) {
            // What the tooltip shows, line by line, read as its label reads it.
            QTextDocument shownText;
            // A tooltip label decides in the same way whether to read its text as markup, so what
            // is compared is what a user sees and not the escaped source.
            if (Qt::mightBeRichText(QToolTip::text())) {
                shownText.setHtml(QToolTip::text());
            } else {
                shownText.setPlainText(QToolTip::text());
            }
            const QStringList lines =
                shownText.toPlainText().replace(QChar::Nbsp, u' ').split(u'\n');
            // The lines are joined with nothing between them, so wrapping may neither drop a
            // character of the name nor add one, such as a hyphen.
            QCOMPARE(lines.join(QString()), name);
            const QWidget* tip = visibleTooltip();
            QVERIFY(tip != nullptr);
            const QRect screen = tip->screen()->availableGeometry();
            QVERIFY2(screen.contains(tip->geometry()),
                     qPrintable(QStringLiteral("tooltip at %1,%2 %3 x %4, %5 lines, on a screen "
                                               "%6 pixels wide")
                                    .arg(tip->x())
                                    .arg(tip->y())
                                    .arg(tip->width())
                                    .arg(tip->height())
                                    .arg(lines.size())
                                    .arg(screen.width())));
            qInfo("%d lines, %d pixels wide, on a screen %d pixels wide", int(lines.size()),
                  tip->width(), screen.width());
            // Room for every line, whole.
            const QFontMetrics metrics(tip->font());
            // A tooltip moved or shrunk to fit the screen could still cut off its last lines, or
            // the end of a line; these checks rule out both.
            QVERIFY(tip->height() >= metrics.lineSpacing() * int(lines.size()));
            for (const QString& line : lines) {
                QVERIFY2(metrics.horizontalAdvance(line) < tip->width(), qPrintable(line));
            }
        }
        QToolTip::hideText();
    }

    void drawsNamesAtTheirRows()
    {
        FolderTree tree({"a.bmp", "b.bmp"});
        ShownList shown(tree.root());
        // Selects the second of the two rows, so that one row has the highlight and the other has
        // not.
        QTest::keyClick(shown.list.get(), Qt::Key_End);
        QCOMPARE(shown.list->rowHeight(), 13);
        const QRect second = shown.list->visualRect(shown.list->model()->index(1, 0));
        QCOMPARE(second.top(), 13);
        QCOMPARE(second.height(), 13);

        const QImage image = shown.list->viewport()->grab().toImage();
        const QColor highlight = shown.list->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor base = shown.list->palette().color(QPalette::Active, QPalette::Base);
        // The selected row is filled with the highlight, the row above it not.
        QCOMPARE(image.pixelColor(100, second.center().y()), highlight);
        // A height of 6 is the middle of the first row, which covers 0 to 12.
        QCOMPARE(image.pixelColor(100, 6), base);
        // The name begins 2 pixels from the left edge (plus the letter's own bearing).
        int firstInk = -1;
        // Looks through the first row column by column from the left. The inner break ends only
        // the loop over y; firstInk stops the outer one.
        for (int x = 0; x < 20 && firstInk < 0; ++x) {
            for (int y = 1; y < 12; ++y) {
                if (image.pixelColor(x, y) != base) {
                    firstInk = x;
                    break;
                }
            }
        }
        QVERIFY2(firstInk >= 2 && firstInk <= 3, qPrintable(QString::number(firstInk)));
    }
};

OLVIRTA_TEST_MAIN(TestFileListBox)
#include "tst_filelistbox.moc"
