// SPDX-License-Identifier: MIT
#include "browserfixture.h"
#include "testapp.h"

#include "browser/tdirectorylistbox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"
#include "platform/boundedcall.h"
#include "platform/ioerrors.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <memory>

Q_DECLARE_METATYPE(TDirectoryListBox::RowKind)

namespace {

using Kind = TDirectoryListBox::RowKind;

int rowOf(const TDirectoryListBox& list, const QString& text)
{
    return static_cast<int>(rowTexts(list).indexOf(text));
}

// A folder list linked to a file list, both started in `folder` and shown in
// the order the window shows them.
struct Browser {
    explicit Browser(const QString& folder)
    {
        const auto start = currentFolderFor(folder);
        files = std::make_unique<TFileListBox>();
        folders = std::make_unique<TDirectoryListBox>();
        files->setFont(formFont()); // as the window gives them
        folders->setFont(formFont());
        files->setMask(QStringLiteral("*.bmp"));
        folders->setFileList(files.get());
        files->setGeometry(200, 10, 180, 247);
        folders->setGeometry(15, 10, 180, 223);
        files->OnClick = [this](QObject*) { ++fileClicks; };
        files->show();
        folders->show();
    }

    QPoint rowCentre(int row) const
    {
        return folders->visualRect(folders->model()->index(row, 0)).center();
    }

    void doubleClick(const QString& rowText) const
    {
        const int row = rowOf(*folders, rowText);
        QVERIFY2(row >= 0, qPrintable(rowText));
        QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }

    std::unique_ptr<TFileListBox> files;
    std::unique_ptr<TDirectoryListBox> folders;
    int fileClicks = 0;
};

const QStringList kPicsTree = {"pics/tools/old/",    "pics/Archive/", "pics/alpha/",
                               "pics/.hidden/",      "pics/zeta/",    "pics/Logo.bmp",
                               "pics/tools/open.bmp"};

} // namespace

class TestDirectoryListBox : public QObject {
    Q_OBJECT
private slots:
    void rowsForAStartInASubfolder()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        const QStringList path = tree.path("pics").split(u'/', Qt::SkipEmptyParts);

        QStringList texts{"/"};
        texts << path << QStringList{"alpha", "Archive", "tools", "zeta"};
        QCOMPARE(rowTexts(*browser.folders), texts);

        const auto& rows = browser.folders->rows();
        const int current = static_cast<int>(path.size());
        QCOMPARE(browser.folders->currentFolderRow(), current);
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            const Kind kind = row < current    ? Kind::Open
                              : row == current ? Kind::Current
                                               : Kind::Closed;
            const int indent = row <= current ? 2 + 4 * row : 2 + 4 * current + 4;
            QCOMPARE(rows[static_cast<size_t>(row)].kind, kind);
            QCOMPARE(rows[static_cast<size_t>(row)].indent, indent);
        }
        QCOMPARE(browser.folders->selectedRow(), current);
        QCOMPARE(itemsOf(*browser.files), QStringList{"Logo.bmp"});
        QCOMPARE(browser.files->ItemIndex(), -1);
    }

    void rowsForAStartAtTheRoot()
    {
        Browser browser(QStringLiteral("/"));
        const auto& rows = browser.folders->rows();
        QVERIFY(rows.size() > 1);
        QCOMPARE(rows[0].text, QStringLiteral("/"));
        QCOMPARE(rows[0].kind, Kind::Current);
        QCOMPARE(rows[0].indent, 2);
        QCOMPARE(browser.folders->currentFolderRow(), 0);
        QCOMPARE(browser.folders->selectedRow(), 0);
        for (size_t row = 1; row < rows.size(); ++row) {
            QCOMPARE(rows[row].kind, Kind::Closed);
            QCOMPARE(rows[row].indent, 6);
            QVERIFY(!rows[row].text.startsWith(u'.'));
        }
        QVERIFY(rowTexts(*browser.folders).contains(QStringLiteral("tmp")));
    }

    void foldersDifferingOnlyInCaseBothStay()
    {
        FolderTree tree({"top/pics/", "top/Pics/", "top/b/"});
        Browser browser(tree.path("top"));
        QCOMPARE(rowTexts(*browser.folders).mid(browser.folders->currentFolderRow() + 1),
                 QStringList({"b", "Pics", "pics"}));
    }

    void targetOfEachRow()
    {
        FolderTree tree({"pics/tools/old/sub/"});
        Browser browser(tree.path("pics/tools/old"));
        const int current = browser.folders->currentFolderRow();
        QCOMPARE(pathText(browser.folders->targetOf(0)), QStringLiteral("/"));
        QCOMPARE(pathText(browser.folders->targetOf(1)),
                 QStringLiteral("/") + tree.root().split(u'/', Qt::SkipEmptyParts).first());
        QCOMPARE(pathText(browser.folders->targetOf(current - 2)), tree.path("pics"));
        QCOMPARE(pathText(browser.folders->targetOf(current - 1)), tree.path("pics/tools"));
        QCOMPARE(pathText(browser.folders->targetOf(current)), tree.path("pics/tools/old"));
        QCOMPARE(pathText(browser.folders->targetOf(current + 1)), tree.path("pics/tools/old/sub"));
        QCOMPARE(pathText(browser.folders->targetOf(current + 2)), QString());
    }

    void aDoubleClickOpensASubfolder()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        QTest::keyClick(browser.files.get(), Qt::Key_Down);
        QCOMPARE(browser.fileClicks, 1);

        browser.doubleClick(QStringLiteral("tools"));
        QCOMPARE(pathText(browser.folders->Directory()), tree.path("pics/tools"));
        QCOMPARE(rowTexts(*browser.folders).last(2), QStringList({"tools", "old"}));
        QCOMPARE(browser.folders->selectedRow(), browser.folders->currentFolderRow());
        QCOMPARE(pathText(browser.files->Directory()), tree.path("pics/tools"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"open.bmp"});
        // The file list was read anew: nothing selected and no click event.
        QCOMPARE(browser.files->ItemIndex(), -1);
        QCOMPARE(browser.fileClicks, 1);
    }

    void enterOpensTheHighlightedAncestor()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics/tools/old"));
        QTest::keyClick(browser.folders.get(), Qt::Key_Up);
        QTest::keyClick(browser.folders.get(), Qt::Key_Up);
        QCOMPARE(pathText(browser.folders->Directory()),
                 tree.path("pics/tools/old")); // only the highlight moved
        QTest::keyClick(browser.folders.get(), Qt::Key_Return);
        QCOMPARE(pathText(browser.folders->Directory()), tree.path("pics"));
        QCOMPARE(pathText(browser.files->Directory()), tree.path("pics"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"Logo.bmp"});
    }

    void clicksAndArrowsOnlyMoveTheHighlight()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        const int tools = rowOf(*browser.folders, QStringLiteral("tools"));
        QTest::mouseClick(browser.folders->viewport(), Qt::LeftButton, {},
                          browser.rowCentre(tools));
        QCOMPARE(browser.folders->selectedRow(), tools);
        QTest::keyClick(browser.folders.get(), Qt::Key_Down);
        QCOMPARE(browser.folders->selectedRow(), tools + 1);
        QTest::mouseClick(browser.folders->viewport(), Qt::RightButton, {}, browser.rowCentre(0));
        QCOMPARE(browser.folders->selectedRow(), tools + 1);
        QCOMPARE(pathText(browser.folders->Directory()), tree.path("pics"));
        QCOMPARE(pathText(browser.files->Directory()), tree.path("pics"));
    }

    void openingTheCurrentRowChangesNothing_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("double click") << false;
        QTest::newRow("enter") << true;
    }
    void openingTheCurrentRowChangesNothing()
    {
        QFETCH(bool, byKey);
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        tree.add({"pics/new.bmp", "pics/new/"});
        if (byKey) {
            QTest::keyClick(browser.folders.get(), Qt::Key_Enter);
        } else {
            browser.doubleClick(QStringLiteral("pics"));
        }
        QCOMPARE(itemsOf(*browser.files), QStringList{"Logo.bmp"});
        QVERIFY(!rowTexts(*browser.folders).contains(QStringLiteral("new")));
    }

    void openingAFolderThatCannotBeEnteredChangesNothing_data()
    {
        QTest::addColumn<bool>("vanish");
        QTest::addColumn<QString>("message");
        QTest::newRow("removed since the rows were built") << true << "File not found.";
        QTest::newRow("may not be entered") << false << "File access denied.";
    }
    void openingAFolderThatCannotBeEnteredChangesNothing()
    {
        QFETCH(bool, vanish);
        QFETCH(QString, message);
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        QTest::keyClick(browser.files.get(), Qt::Key_Down);
        const QStringList rowsBefore = rowTexts(*browser.folders);
        const QString cwdBefore = QDir::currentPath();
        if (vanish) {
            QVERIFY(QDir(tree.path("pics/zeta")).removeRecursively());
        }
        const auto check = replaceFor(
            setFolderCheck, vanish ? FolderCheck() : refusing(tree.path("pics/zeta"), EACCES));
        ErrorBoxRecorder box;

        browser.doubleClick(QStringLiteral("zeta"));

        QCOMPARE(box.texts, QStringList{message});
        QCOMPARE(pathText(browser.folders->Directory()), tree.path("pics"));
        QCOMPARE(rowTexts(*browser.folders), rowsBefore);
        QCOMPARE(pathText(browser.files->Directory()), tree.path("pics"));
        QCOMPARE(browser.files->SelectedPath(), QFile::encodeName(tree.path("pics/Logo.bmp")));
        QCOMPARE(QDir::currentPath(), cwdBefore);
    }

    void whenOnlyTheFileListCannotFollow()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        // The folder has been read for both lists; the file list fails while
        // it takes its names.
        browser.files->setReadObserver([](int) { throw inOutError(EACCES); });
        const QString tools = tree.path("pics/tools");
        ErrorBoxRecorder box;

        browser.doubleClick(QStringLiteral("tools"));

        QCOMPARE(box.texts, QStringList{"File access denied."});
        QCOMPARE(pathText(browser.folders->Directory()), tools);
        QCOMPARE(rowTexts(*browser.folders).last(), QStringLiteral("old"));
        QCOMPARE(pathText(browser.files->Directory()), tree.path("pics"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"Logo.bmp"});
    }

    // A change of folder reads the folder once, for both lists, and changes
    // the process's current folder in a call of its own; the start folder is
    // read once, for both.
    void aChangeOfFolderIsOneReading()
    {
        FolderTree tree(kPicsTree);
        const std::uint64_t beforeStart = boundedCallsMade();
        Browser browser(tree.path("pics"));
        QCOMPARE(boundedCallsMade() - beforeStart, std::uint64_t(1));
        QCOMPARE(rowTexts(*browser.folders).last(), QStringLiteral("zeta"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"Logo.bmp"});

        const std::uint64_t beforeChange = boundedCallsMade();
        browser.doubleClick(QStringLiteral("tools"));
        QCOMPARE(boundedCallsMade() - beforeChange, std::uint64_t(2));
        QCOMPARE(pathText(browser.folders->Directory()), tree.path("pics/tools"));
        QCOMPARE(rowTexts(*browser.folders).last(), QStringLiteral("old"));
        QCOMPARE(itemsOf(*browser.files), QStringList{"open.bmp"});
        QCOMPARE(QDir::currentPath(), tree.path("pics/tools"));
    }

    void drawsPicturesAndTextAtTheirIndents()
    {
        FolderTree tree(kPicsTree);
        Browser browser(tree.path("pics"));
        QCOMPARE(browser.folders->rowHeight(), 16);
        const QImage image = browser.folders->viewport()->grab().toImage();
        const QPalette& palette = browser.folders->palette();
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);

        const auto& rows = browser.folders->rows();
        for (const int row :
             {0, browser.folders->currentFolderRow(), browser.folders->currentFolderRow() + 1}) {
            const QRect rect = browser.folders->visualRect(browser.folders->model()->index(row, 0));
            QCOMPARE(rect.height(), 16);
            const int indent = rows[static_cast<size_t>(row)].indent;
            const QColor background = row == browser.folders->currentFolderRow() ? highlight : base;
            // Each folder picture has its outline on row 5 from its first
            // column; its top-left corner is transparent.
            QCOMPARE(image.pixelColor(indent, rect.top() + 5), QColor(Qt::black));
            QCOMPARE(image.pixelColor(indent - 1, rect.top() + 5), background);
            QCOMPARE(image.pixelColor(indent, rect.top()), background);
            // The text begins 4 pixels right of the picture (plus the letter's bearing).
            int firstInk = -1;
            for (int x = indent + 16; x < indent + 30 && firstInk < 0; ++x) {
                for (int y = rect.top() + 1; y < rect.top() + 13; ++y) {
                    if (image.pixelColor(x, y) != background) {
                        firstInk = x;
                        break;
                    }
                }
            }
            QVERIFY2(firstInk >= indent + 20 && firstInk <= indent + 21,
                     qPrintable(QStringLiteral("row %1: ink at %2").arg(row).arg(firstInk)));
        }
    }
};

OLVIRTA_TEST_MAIN(TestDirectoryListBox)
#include "tst_directorylistbox.moc"
