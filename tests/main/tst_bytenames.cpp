// SPDX-License-Identifier: MIT
// Names that are no UTF-8, as Latin-1 archives and old FAT media hold them,
// and names that would look alike: listed (bad bytes shown as "\xFF", a line
// feed as "⏎"), picked and previewed by the bytes the system gave, and
// folders entered the same way, also as the start folder.

#include "browser/tdirectorylistbox.h"
#include "browser/tfilelistbox.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "main/tform1.h"
#include "testapp.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace bmpwriter;

namespace {

const QByteArray kLatin1Name("caf\xe9.bmp");        // café.bmp in Latin-1
const QByteArray kInvalidName("\xff\xfe.bmp");      // bytes no encoding makes a letter of
const QByteArray kOtherInvalidName("\xfe\xff.bmp"); // the same bytes the other way round
const QByteArray kLineFeedName("a\nb.bmp");         // a name with a line feed
const QByteArray kBlankName("a b.bmp");             // and one with a blank in its place
const QByteArray kSubfolder("dir-\xff\xfe");        // a folder named the same way

// A 2 x 2 24-bit picture in one colour.
Bytes picture(std::uint32_t colour)
{
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.pixels = paddedRows({bgrRow({colour, colour}), bgrRow({colour, colour})});
    return file.bytes();
}

// The folder of the test, made by bytes: two pictures with such names, and a
// subfolder with one picture inside.
struct ByteTree {
    ByteTree()
    {
        root = QFile::encodeName(QDir(dir.path()).canonicalPath());
        writeTestFile(root + '/' + kLatin1Name, picture(0xff0000));
        writeTestFile(root + '/' + kInvalidName, picture(0x0000ff));
        writeTestFile(root + '/' + kOtherInvalidName, picture(0xffff00));
        writeTestFile(root + '/' + kLineFeedName, picture(0x00ffff));
        writeTestFile(root + '/' + kBlankName, picture(0xff00ff));
        QCOMPARE(::mkdir((root + '/' + kSubfolder).constData(), 0755), 0);
        writeTestFile(root + '/' + kSubfolder + "/inner.bmp", picture(0x00ff00));
    }
    // QTemporaryDir removes by names decoded to text, which these bytes do not
    // survive: they go by their bytes first, so no folder is left behind.
    ~ByteTree()
    {
        for (const QByteArray& name : {kLatin1Name, kInvalidName, kOtherInvalidName, kLineFeedName,
                                       kBlankName, kSubfolder + "/inner.bmp"}) {
            ::unlink((root + '/' + name).constData());
        }
        ::rmdir((root + '/' + kSubfolder).constData());
    }
    QTemporaryDir dir;
    QByteArray root;
};

// The main window started in `folder`, changed into by its bytes.
std::unique_ptr<TForm1> windowStartedIn(const QByteArray& folder)
{
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    if (::chdir(folder.constData()) != 0) {
        return nullptr;
    }
    auto form = std::make_unique<TForm1>();
    form->show();
    // Back where we were, unless that was a fixture folder already removed.
    if (::chdir(previous.constData()) != 0) {
        QDir::setCurrent(QDir::tempPath());
    }
    return form;
}

QStringList fileTexts(const TForm1& form)
{
    QStringList texts;
    for (const TFileListBox::Entry& entry : form.FileListBox1->Items()) {
        texts << entry.text;
    }
    return texts;
}

int fileRow(const TForm1& form, const QString& text)
{
    return static_cast<int>(fileTexts(form).indexOf(text));
}

int folderRow(const TForm1& form, const QString& text)
{
    const auto& rows = form.DirectoryListBox1->rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

class TestByteNames : public QObject {
    Q_OBJECT
private slots:
    void namesAreListedWithTheirBadBytesShown()
    {
        ByteTree tree;
        const std::unique_ptr<TForm1> form = windowStartedIn(tree.root);
        QVERIFY(form);
        QCOMPARE(form->FileListBox1->Directory(), tree.root);
        QStringList texts = fileTexts(*form);
        texts.sort();
        QCOMPARE(texts, QStringList({"\\xFE\\xFF.bmp", "\\xFF\\xFE.bmp", "a b.bmp", "a⏎b.bmp",
                                     "caf\\xE9.bmp"}));
        QVERIFY(folderRow(*form, "dir-\\xFF\\xFE") >= 0);
    }

    void eachCanBePickedAndPreviewed_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("latin-1") << kLatin1Name << QStringLiteral("caf\\xE9.bmp")
                                 << qRgb(255, 0, 0);
        QTest::newRow("no encoding at all")
            << kInvalidName << QStringLiteral("\\xFF\\xFE.bmp") << qRgb(0, 0, 255);
        QTest::newRow("the same bytes the other way round")
            << kOtherInvalidName << QStringLiteral("\\xFE\\xFF.bmp") << qRgb(255, 255, 0);
        QTest::newRow("a line feed")
            << kLineFeedName << QStringLiteral("a⏎b.bmp") << qRgb(0, 255, 255);
        QTest::newRow("a blank") << kBlankName << QStringLiteral("a b.bmp") << qRgb(255, 0, 255);
    }
    void eachCanBePickedAndPreviewed()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        ByteTree tree;
        ErrorBoxRecorder box;
        const std::unique_ptr<TForm1> form = windowStartedIn(tree.root);
        QVERIFY(form);
        TFileListBox* list = form->FileListBox1;
        const int row = fileRow(*form, text);
        QVERIFY(row >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());

        QCOMPARE(list->SelectedPath(), tree.root + '/' + name);
        QCOMPARE(box.texts, QStringList());
        const QImage preview = form->Image1->grab().toImage();
        QCOMPARE(preview.pixel(1, 1) | 0xff000000u, colour);
        QCOMPARE(form->SpeedButton1->Glyph().image().pixel(0, 0) | 0xff000000u, colour);
    }

    void theSubfolderOpens()
    {
        ByteTree tree;
        ErrorBoxRecorder box;
        const std::unique_ptr<TForm1> form = windowStartedIn(tree.root);
        QVERIFY(form);
        TDirectoryListBox* folders = form->DirectoryListBox1;
        const int row = folderRow(*form, "dir-\\xFF\\xFE");
        QVERIFY(row >= 0);
        QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {},
                           folders->visualRect(folders->model()->index(row, 0)).center());

        QCOMPARE(box.texts, QStringList());
        QCOMPARE(folders->Directory(), tree.root + '/' + kSubfolder);
        QCOMPARE(form->FileListBox1->Directory(), tree.root + '/' + kSubfolder);
        QCOMPARE(fileTexts(*form), QStringList{"inner.bmp"});
        // Its ancestors open by their bytes too: back up to the start folder.
        const int parent = folders->currentFolderRow() - 1;
        QCOMPARE(folders->targetOf(parent), tree.root);
    }

    void startedInsideTheSubfolderListsItsFiles()
    {
        ByteTree tree;
        ErrorBoxRecorder box;
        const std::unique_ptr<TForm1> form = windowStartedIn(tree.root + '/' + kSubfolder);
        QVERIFY(form);
        QCOMPARE(box.texts, QStringList());
        QCOMPARE(fileTexts(*form), QStringList{"inner.bmp"});
        const TDirectoryListBox* folders = form->DirectoryListBox1;
        QCOMPARE(folders->rows()[static_cast<size_t>(folders->currentFolderRow())].text,
                 "dir-\\xFF\\xFE");
        QTest::keyClick(form->FileListBox1, Qt::Key_Down);
        QCOMPARE(form->FileListBox1->SelectedPath(), tree.root + '/' + kSubfolder + "/inner.bmp");
        QCOMPARE(box.texts, QStringList());
    }
};

OLVIRTA_TEST_MAIN(TestByteNames)
#include "tst_bytenames.moc"
