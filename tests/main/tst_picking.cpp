// SPDX-License-Identifier: MIT
#include "browser/tfilelistbox.h"
#include "desktop/systemcolours.h"
#include "glyph/timage.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspinedit.h"
#include "graphics/bitmap.h"
#include "graphics/picture.h"
#include "imagecheck.h"
#include "main/tform1.h"
#include "main/tpanel.h"
#include "platform/boundedcall.h"
#include "testapp.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bmpwriter;

namespace {

// The colour every fixture picture has at (x, y); no two neighbours are equal.
QRgb pattern(int x, int y)
{
    // One step to the right changes red by 37 and one step down changes green by 53, both modulo
    // 256, so neighbours differ and a shift by one pixel shows. For example (0, 0) gives (20, 10,
    // 5) and (1, 0) gives (57, 10, 16).
    return qRgb((x * 37 + 20) & 0xff, (y * 53 + 10) & 0xff, ((x + y) * 11 + 5) & 0xff);
}

// Four colours picked by position, for the pictures with a colour table.
const std::vector<std::uint32_t> kTable{0x102030, 0xc04080, 0x20e0a0, 0xf0f010};
// Gives blocks 3 pixels wide and 2 high, numbered 0 to 3 so that the result is a valid index into
// kTable. For example (3, 2) gives 1 + 1 = 2, and (11, 2) gives 3 + 1 = 4, which wraps to 0.
int tableIndex(int x, int y)
{
    return (x / 3 + y / 2) % 4;
}

// `flip` is XORed into every colour: a picture of the same size that differs
// in every pixel.
Bytes bitmap24(int width, int height, bool topDown, QRgb flip = 0)
{
    BmpFile file;
    file.width = width;
    // In a BMP header a negative height marks rows stored from the top down.
    file.height = topDown ? -height : height;
    std::vector<Bytes> rows;
    for (int r = 0; r < height; ++r) {
        // `r` counts rows in file order and `y` in picture order. A bottom-up file begins with the
        // lowest row: at height 16, r = 0 stands for y = 15.
        const int y = topDown ? r : height - 1 - r;
        std::vector<std::uint32_t> colours;
        for (int x = 0; x < width; ++x) {
            // The mask drops the alpha byte that qRgb() sets, leaving 0xRRGGBB. With a flip of
            // 0xffffff, the pixel (0, 0) turns from 0x140a05 into 0xebf5fa.
            colours.push_back((pattern(x, y) ^ flip) & 0xffffff);
        }
        rows.push_back(bgrRow(colours));
    }
    file.pixels = paddedRows(rows);
    return file.bytes();
}

// Builds a bottom-up picture with one byte per pixel, which is an index into kTable; expected8()
// gives the same picture with the colours looked up.
Bytes bitmap8(int width, int height)
{
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = 8;
    file.colours = kTable;
    // Tells the reader that the table has four entries; a zero in this field would stand for the
    // full 256 of an 8-bit picture.
    file.colorsUsed = std::uint32_t(kTable.size());
    std::vector<Bytes> rows;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            row.push_back(std::uint8_t(tableIndex(x, y)));
        }
        rows.push_back(row);
    }
    file.pixels = paddedRows(rows);
    return file.bytes();
}

// Built straight from pattern() in picture order, so it does not depend on the row order of the
// file or on the code under test. An 0xffffff flip leaves the alpha byte alone.
QImage expected24(int width, int height, QRgb flip = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, pattern(x, y) ^ flip);
        }
    }
    return image;
}

QImage expected8(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The table holds colours without alpha, so full opacity is added here.
            image.setPixel(x, y, 0xff000000u | kTable[std::size_t(tableIndex(x, y))]);
        }
    }
    return image;
}

// The main window started in a folder of its own.
class Window {
public:
    explicit Window(const std::vector<std::pair<QString, Bytes>>& files)
    {
        // The canonical path has symbolic links resolved. pick() compares paths byte for byte, and
        // a temporary folder reached through a link would otherwise have two spellings.
        m_folder = QDir(m_dir.path()).canonicalPath();
        // The files must exist before the form does, since its list is read when it starts in this
        // folder.
        for (const auto& [name, bytes] : files) {
            writeTestFile(path(name), bytes);
        }
        {
            // `start` lives just for this block: the form takes its first folder from the current
            // one while it is built and shown.
            const auto start = currentFolderFor(m_folder);
            form = std::make_unique<TForm1>();
            form->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QString path(const QString& name) const { return m_folder + u'/' + name; }

    // Picks `name` in the file list with the mouse, as a user would.
    void pick(const QString& name)
    {
        TFileListBox* list = form->FileListBox1;
        const auto& items = list->Items();
        const auto it =
            std::find_if(items.begin(), items.end(),
                         [&name](const TFileListBox::Entry& e) { return e.text == name; });
        QVERIFY2(it != items.end(), qPrintable(name + " is not listed"));
        // The position among the items serves as the row in the list's model. The rectangle is in
        // viewport coordinates, which is why the click goes to the viewport and not to the list.
        const QRect row = list->visualRect(list->model()->index(int(it - items.begin()), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        // Makes sure that the click hit the wanted row before a test trusts what follows. It holds
        // for a file that fails to load too, because the selection moves whether or not the
        // picture can be read.
        QCOMPARE(list->SelectedPath(), QFile::encodeName(path(name)));
    }

    // What the preview's 150 × 70 area shows.
    QImage preview() const
    {
        // The panel is grabbed and not Image1, so its face is in the result where the picture does
        // not reach. The copied part is the place Image1 has inside Panel1, and the common format
        // lets images be compared whatever they were decoded to.
        return form->Panel1->grab()
            .toImage()
            .copy(10, 10, 150, 70)
            .convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<TForm1> form;

private:
    // Deletes the folder with everything in it, including the copies and pipes that tests add
    // later.
    QTemporaryDir m_dir;
    QString m_folder;
};

// The preview of `picture`: its top-left part, the panel's face around it.
QImage previewOf(const QImage& picture, const QColor& face)
{
    QImage area(150, 70, QImage::Format_RGB32);
    area.fill(face);
    // The picture is cropped, not scaled: 200 x 100 shows its first 150 columns and 70 rows, while
    // 32 x 16 leaves the rest of the area in the face colour.
    for (int y = 0; y < std::min(70, picture.height()); ++y) {
        for (int x = 0; x < std::min(150, picture.width()); ++x) {
            area.setPixel(x, y, picture.pixel(x, y));
        }
    }
    return area;
}

QImage glyphImage(const TSpeedButton* button)
{
    // Converted for comparing colours only. The conversion may make new pixel data, so checks for
    // shared pixels use targetImages(), which leaves the images as they are.
    return button->Glyph().image().convertToFormat(QImage::Format_RGB32);
}

// The order matters: actAfterStep() finds the button of step n at index n - 1, and targetImages()
// relies on it too.
QList<TSpeedButton*> buttons(const TForm1& form)
{
    return {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3};
}

// The images of the four targets of a pick, in the order the pick loads them.
QList<QImage> targetImages(const TForm1& form)
{
    const Bitmap* preview = form.Image1->Picture().graphic();
    // Before the first pick there is no graphic, and a null image takes its place so that the
    // buttons stay at 1 to 3. Copying a QImage shares its pixels, so the cache keys in the list
    // are those of the targets.
    QList<QImage> images{preview != nullptr ? preview->image() : QImage()};
    for (const TSpeedButton* button : buttons(form)) {
        images << button->Glyph().image();
    }
    return images;
}

// Runs `action` once, right after step `step` of the next pick (0 the preview,
// 1 to 3 the buttons) has changed its target, before the next step opens the
// file.
void actAfterStep(TForm1& form, int step, std::function<void()> action)
{
    // Wraps the target's present change handler and runs that first, so the target still redraws.
    // Install it after any preparing pick, or that earlier load would use up the action.
    auto once = [action = std::move(action)](const std::function<void()>& redraw) mutable {
        return [redraw, action]() mutable {
            redraw();
            if (action) {
                // The action is emptied before it runs, so a further change of the target, even
                // one caused by the action, only redraws.
                std::exchange(action, nullptr)();
            }
        };
    };
    // The preview reports changes through its Picture, a button through the Bitmap of its glyph.
    if (step == 0) {
        Picture& picture = form.Image1->Picture();
        picture.setChangeHandler(once(picture.changeHandler()));
    } else {
        Bitmap& glyph = buttons(form)[step - 1]->Glyph();
        glyph.setChangeHandler(once(glyph.changeHandler()));
    }
}

struct stat statOf(const QString& path)
{
    // The word `struct` is needed because stat is also the name of the function called below.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Ends the whole test program, since comparisons with times or sizes that were never read
        // would mean nothing.
        qFatal("cannot stat %s", qPrintable(path));
    }
    return info;
}

void setTimes(const QString& path, timespec modified)
{
    // Sets the access time along with the modification time. The change time cannot be chosen: the
    // system moves it to the present whenever the other two are set.
    const timespec times[2] = {modified, modified};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
        qFatal("cannot set the times of %s", qPrintable(path));
    }
}

// Waits until the file system's clock, which moves in coarse ticks, stamps a
// new file with a change time later than that of `path`.
bool waitForClockPast(const QString& path)
{
    const timespec then = statOf(path).st_ctim;
    // The probe lies beside the file, so it is stamped by the same file system, and its ending
    // keeps it out of a *.bmp list.
    const QString probe = path + QStringLiteral(".tick");
    QElapsedTimer timer;
    timer.start();
    // After five seconds without a later stamp the caller gets false and fails, instead of waiting
    // for ever.
    while (timer.elapsed() < 5000) {
        QFile file(probe);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.close();
        const timespec now = statOf(probe).st_ctim;
        QFile::remove(probe);
        // Seconds decide first and nanoseconds only within the same second: 11 s 100 ns is later
        // than 10 s 900 ns.
        if (now.tv_sec > then.tv_sec || (now.tv_sec == then.tv_sec && now.tv_nsec > then.tv_nsec)) {
            return true;
        }
    }
    return false;
}

// What happens to the picked file between two steps of a pick. The changes differ in what gives
// them away: size, modification time, change time, inode, or the file being gone. Data rows carry
// the value as an int.
enum class Change {
    None,
    RewriteOtherSize,
    RewriteSameSize,     // and a modification time one second later
    RewriteKeepingTimes, // the modification time put back: only the change time moves
    ReplaceByCopy,       // the same bytes and times under a new inode
    Remove,
};

} // namespace

// Picks files with real mouse clicks and checks what the preview and the three glyph buttons then
// hold, which error boxes appeared, and how the number box sets the glyph count. Window supplies a
// fresh folder and a form started in it. A pick loads the preview first and then SpeedButton1 to
// 3, and stops at the first step that fails; several tests hook into the change handler of one
// target to alter the file between two steps. ErrorBoxRecorder collects the messages, so an empty
// list means a silent pick.
class TestPicking : public QObject {
    Q_OBJECT
private slots:
    void pickShowsTheFileInThePreviewAndOnTheButtons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("picture");
        // The file travels through the data table as a QByteArray, a type Qt's tables can carry,
        // and the test turns it back into Bytes.
        auto row = [](const char* name, const Bytes& bytes, const QImage& picture) {
            QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              qsizetype(bytes.size()))
                                << picture;
        };
        row("24-bit 32 x 16 glyph strip", bitmap24(32, 16, false), expected24(32, 16));
        row("8-bit 48 x 16 with a colour table", bitmap8(48, 16), expected8(48, 16));
        row("top-down 24-bit 40 x 20", bitmap24(40, 20, true), expected24(40, 20));
        // Shows the difference between the targets: the preview crops this picture to 150 x 70,
        // while the buttons must keep all of it.
        row("24-bit 200 x 100, larger than the preview", bitmap24(200, 100, false),
            expected24(200, 100));
    }
    void pickShowsTheFileInThePreviewAndOnTheButtons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, picture);
        // In place before the window, so that a message shown while the form starts would be
        // noticed too.
        ErrorBoxRecorder box;
        Window window({{"picked.bmp", Bytes(bytes.begin(), bytes.end())}});
        TForm1& form = *window.form;

        window.pick(QStringLiteral("picked.bmp"));
        QCOMPARE(box.texts, QStringList());

        const QColor face = clBtnFace(form.Panel1->palette());
        QString problem = compareImages(window.preview(), previewOf(picture, face),
                                        QTest::currentDataTag() + QStringLiteral(".preview"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (TSpeedButton* button : buttons(form)) {
            problem = compareImages(glyphImage(button), picture,
                                    QTest::currentDataTag() + button->objectName());
            QVERIFY2(problem.isEmpty(), qPrintable(button->objectName() + ": " + problem));
            QCOMPARE(button->NumGlyphs(), 2); // a new strip keeps the count
        }

        // The up button shows cell 1, centred in its 31 x 31 interior.
        const int cellWidth = picture.width() / 2;
        // Using 32 for the 31-pixel interior rounds half pixels up. A 32 x 16 strip has cells of
        // 16 x 16, so the origin is 2 + 8 = 10 both ways and the probe (17, 17) falls on (7, 7) of
        // the cell. For 200 x 100 the origin is 2 - 34 = -32, and the probe falls on (49, 49).
        const QPoint cellOrigin(2 + (32 - cellWidth) / 2, 2 + (32 - picture.height()) / 2);
        const QPoint probe(17, 17);
        const QPoint inCell = probe - cellOrigin;
        const QImage drawn = form.SpeedButton1->grab().toImage();
        // Alpha is set on both sides so that only the colours are compared.
        QCOMPARE(drawn.pixel(probe) | 0xff000000u, picture.pixel(inCell) | 0xff000000u);
    }

    void failedPickChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: the file is gone when picked
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted after the list was read") << QByteArray() << "Cannot open file %1.";
        QTest::newRow("another format named .bmp")
            << QByteArray("GIF89a, not a bitmap at all") << "Bitmap image is not valid.";
        // The length is given because the bytes contain zeros, at the first of which a plain C
        // string would end.
        QTest::newRow("ends inside the file header")
            << QByteArray("BM\x10\x00", 4) << "Stream read error.";
        // The 18 bytes are the 14 of the file header and the 4 that hold the size of the next
        // header, whose remaining fields are missing.
        QTest::newRow("ends after the header size")
            << QByteArray("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0", 18) << "Stream read error.";
    }
    void failedPickChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ErrorBoxRecorder box;
        const bool vanishes = bytes.isEmpty();
        // A file that is to vanish still needs to exist now, or the list would not show it and
        // there would be nothing to click.
        Window window(
            {{"good.bmp", bitmap24(32, 16, false)},
             {"bad.bmp", vanishes ? Bytes{'B', 'M'} : Bytes(bytes.begin(), bytes.end())}});
        TForm1& form = *window.form;
        window.pick(QStringLiteral("good.bmp"));
        // Taken after a good pick, so that "nothing changed" means a picture was kept and not
        // merely that the area stayed blank.
        const QImage previewBefore = window.preview();
        if (vanishes) {
            QVERIFY(QFile::remove(window.path("bad.bmp")));
        }

        window.pick(QStringLiteral("bad.bmp"));
        // One message although four targets were to load: the first failure ends the pick.
        // Messages without a %1 come out of arg() unchanged.
        QCOMPARE(box.texts, QStringList{message.arg(window.path("bad.bmp"))});
        QCOMPARE(box.captions, QStringList{"Olvirta"});
        QCOMPARE(window.preview(), previewBefore);
        for (TSpeedButton* button : buttons(form)) {
            QCOMPARE(glyphImage(button), expected24(32, 16));
        }
    }

    void commandWithoutSelection()
    {
        ErrorBoxRecorder box;
        Window window({{"good.bmp", bitmap24(32, 16, false)}});
        QCOMPARE(window.form->FileListBox1->SelectedPath(), QByteArray());
        // The handler is called directly because a click would select a row. The guard around it
        // turns the failure into a message box that the recorder can see.
        ErrorBox::guard([&] { window.form->FileListBox1Click(window.form->FileListBox1); });
        // Without a selected file there is no extension to name, so only the dot is left between
        // the brackets.
        QCOMPARE(box.texts, QStringList{"Unknown picture file extension (.)"});
        for (TSpeedButton* button : buttons(*window.form)) {
            QVERIFY(button->Glyph().isEmpty());
        }
        QVERIFY(window.form->Image1->Picture().graphic() == nullptr);
    }

    void zeroLengthFileEmptiesEverythingSilently()
    {
        ErrorBoxRecorder box;
        Window window({{"good.bmp", bitmap24(32, 16, false)}, {"empty.bmp", Bytes{}}});
        // Gives all four targets a picture first, so that the empty file has something to clear.
        window.pick(QStringLiteral("good.bmp"));
        window.pick(QStringLiteral("empty.bmp"));
        QCOMPARE(box.texts, QStringList());
        QImage face(150, 70, QImage::Format_RGB32);
        face.fill(clBtnFace(window.form->Panel1->palette()));
        QCOMPARE(window.preview(), face);
        for (TSpeedButton* button : buttons(*window.form)) {
            QVERIFY(button->Glyph().isEmpty());
        }
    }

    void fileVanishingBetweenStepsStopsThere()
    {
        // The file disappears right after the first glyph button has read it:
        // the preview and that button keep the new picture, the others the old.
        ErrorBoxRecorder box;
        Window window({{"old.bmp", bitmap8(48, 16)}, {"new.bmp", bitmap24(32, 16, false)}});
        TForm1& form = *window.form;
        window.pick(QStringLiteral("old.bmp"));
        Bitmap& glyph = form.SpeedButton1->Glyph();
        // The button's own handler is kept and called first, so the button redraws as usual. The
        // replacement goes in after old.bmp was picked; earlier, it would already have fired on
        // that pick.
        const std::function<void()> redraw = glyph.changeHandler();
        const QString doomed = window.path("new.bmp");
        glyph.setChangeHandler([&] {
            redraw();
            QFile::remove(doomed);
        });

        window.pick(QStringLiteral("new.bmp"));
        QCOMPARE(box.texts, QStringList{QStringLiteral("Cannot open file %1.").arg(doomed)});
        const QColor face = clBtnFace(form.Panel1->palette());
        QCOMPARE(window.preview(), previewOf(expected24(32, 16), face));
        QCOMPARE(glyphImage(form.SpeedButton1), expected24(32, 16));
        QCOMPARE(glyphImage(form.SpeedButton2), expected8(48, 16));
        QCOMPARE(glyphImage(form.SpeedButton3), expected8(48, 16));
    }

    void pickingAgainReadsTheFileAsItNowIs()
    {
        Window window({{"glyph.bmp", bitmap24(32, 16, false)}});
        window.pick(QStringLiteral("glyph.bmp"));
        writeTestFile(window.path("glyph.bmp"), bitmap8(48, 16));
        // The row is already selected, so this click must load the file although the selection
        // does not change.
        window.pick(QStringLiteral("glyph.bmp"));
        for (TSpeedButton* button : buttons(*window.form)) {
            QCOMPARE(glyphImage(button), expected8(48, 16));
        }
    }

    // One pick decodes the file once: each target still opens it, and takes the
    // pixels of the target before it when it finds the very same file,
    // unchanged. Rows change the file right after one step; `sharing` gives
    // each target (preview, SpeedButton1..3) a letter, equal letters for equal
    // pixel data, and `content` what each shows: the file as first written (1),
    // as changed (2), or the earlier pick (o).
    void onePickDecodesTheFileOnce_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("afterStep");
        QTest::addColumn<QString>("sharing");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("fails");

        QTest::newRow("file stays") << int(Change::None) << 0 << "AAAA"
                                    << "1111" << false;
        // The preview has the old pixels. SpeedButton1 finds another file and decodes it, and the
        // last two buttons take their pixels from it.
        QTest::newRow("rewritten after the preview, other size")
            << int(Change::RewriteOtherSize) << 0 << "ABBB"
            << "1222" << false;
        QTest::newRow("rewritten after SpeedButton1, same size, new time")
            << int(Change::RewriteSameSize) << 1 << "AABB"
            << "1122" << false;
        // Size, modification time and inode all stay the same here, so the change time is the only
        // sign that SpeedButton3 must read the file again.
        QTest::newRow("rewritten after SpeedButton2, same size and times, new change time")
            << int(Change::RewriteKeepingTimes) << 2 << "AAAB"
            << "1112" << false;
        // The content is equal in all four targets, yet the pixels are not shared: a new inode
        // counts as another file and is decoded again.
        QTest::newRow("replaced by a copy with its times after the preview (new inode)")
            << int(Change::ReplaceByCopy) << 0 << "ABBB"
            << "1111" << false;
        // The three B targets still share with each other because the earlier pick of old.bmp was
        // itself decoded once.
        QTest::newRow("removed after the preview") << int(Change::Remove) << 0 << "ABBB"
                                                   << "1ooo" << true;
        QTest::newRow("removed after SpeedButton2") << int(Change::Remove) << 2 << "AAAB"
                                                    << "111o" << true;
    }
    void onePickDecodesTheFileOnce()
    {
        QFETCH(int, change);
        QFETCH(int, afterStep);
        QFETCH(QString, sharing);
        QFETCH(QString, content);
        QFETCH(bool, fails);

        ErrorBoxRecorder box;
        Window window({{"old.bmp", bitmap8(48, 16)}, {"picked.bmp", bitmap24(32, 16, false)}});
        TForm1& form = *window.form;
        window.pick(QStringLiteral("old.bmp"));
        const QList<QImage> before = targetImages(form);
        const QString path = window.path("picked.bmp");
        // A rewrite within the same clock tick would leave even the change time as it was, and
        // nothing would tell the two files apart. The other rows change the size, the modification
        // time or the inode, or remove the file, and need no wait.
        if (Change(change) == Change::RewriteKeepingTimes) {
            QVERIFY(waitForClockPast(path));
        }

        actAfterStep(form, afterStep, [&] {
            // Read before the change, since the times to be put back come from here.
            const struct stat was = statOf(path);
            switch (Change(change)) {
            case Change::None:
                break;
            case Change::RewriteOtherSize:
                // The pixel data shrinks from 32 x 3 x 16 = 1536 bytes to 48 x 16 = 768.
                writeTestFile(path, bitmap8(48, 16));
                break;
            case Change::RewriteSameSize:
                // The flip keeps the size but changes every pixel, so a target that wrongly kept
                // the earlier pixels shows it.
                writeTestFile(path, bitmap24(32, 16, false, 0xffffff));
                // A full second makes the new time differ even where the clock moves in coarse
                // ticks.
                setTimes(path, {was.st_mtim.tv_sec + 1, was.st_mtim.tv_nsec});
                break;
            case Change::RewriteKeepingTimes:
                writeTestFile(path, bitmap24(32, 16, false, 0xffffff));
                setTimes(path, was.st_mtim);
                break;
            case Change::ReplaceByCopy:
                // The copy is written beside the original while that still exists, so it has an
                // inode of its own, and the rename then puts it under the picked name.
                writeTestFile(path + ".copy", bitmap24(32, 16, false));
                setTimes(path + ".copy", was.st_mtim);
                QVERIFY(::rename(QFile::encodeName(path + ".copy").constData(),
                                 QFile::encodeName(path).constData()) == 0);
                break;
            case Change::Remove:
                QVERIFY(QFile::remove(path));
                break;
            }
            // A removed file has nothing left to read, so the earlier values stand in for it.
            const struct stat now = Change(change) == Change::Remove ? was : statOf(path);
            // Checks the test's own setup: only RewriteOtherSize may alter the size, or a row
            // would pass for another reason than its name says.
            QCOMPARE(now.st_size == was.st_size, Change(change) != Change::RewriteOtherSize);
        });
        window.pick(QStringLiteral("picked.bmp"));

        QCOMPARE(box.texts, fails ? QStringList{QStringLiteral("Cannot open file %1.").arg(path)}
                                  : QStringList());
        const QList<QImage> after = targetImages(form);
        const QStringList names{"preview", "SpeedButton1", "SpeedButton2", "SpeedButton3"};
        for (int i = 0; i < 4; ++i) {
            const QImage expected = content[i] == u'o'   ? before[i]
                                    : content[i] == u'1' ? expected24(32, 16)
                                    : Change(change) == Change::RewriteOtherSize
                                        ? expected8(48, 16)
                                        : expected24(32, 16, 0xffffff);
            QCOMPARE(after[i].convertToFormat(QImage::Format_RGB32),
                     expected.convertToFormat(QImage::Format_RGB32));
            if (content[i] == u'o') {
                // Equal colours would not be enough: the same cache key shows that the target was
                // left alone and not loaded again.
                QVERIFY2(after[i].cacheKey() == before[i].cacheKey(),
                         qPrintable(names[i] + " keeps the very pixels of the earlier pick"));
            }
            // Takes each of the six pairs once. With "AABB" the preview must share with
            // SpeedButton1 and SpeedButton2 with SpeedButton3, while the other four pairs must not
            // share.
            for (int j = 0; j < i; ++j) {
                const bool shares = after[i].cacheKey() == after[j].cacheKey() &&
                                    after[i].constBits() == after[j].constBits();
                QVERIFY2(shares == (sharing[i] == sharing[j]),
                         qPrintable(QStringLiteral("%1 and %2 %3 pixels")
                                        .arg(names[j], names[i],
                                             shares ? QStringLiteral("share")
                                                    : QStringLiteral("do not share"))));
            }
        }
    }

    // A later change of one target leaves the pixels the others share alone.
    void sharedPixelsStayWithEachTarget()
    {
        ErrorBoxRecorder box;
        Window window({{"picked.bmp", bitmap24(32, 16, false)}, {"other.bmp", bitmap8(48, 16)}});
        TForm1& form = *window.form;
        window.pick(QStringLiteral("picked.bmp"));
        const QList<QImage> shared = targetImages(form);
        for (TSpeedButton* button : buttons(form)) {
            QVERIFY(!button->grab().isNull()); // the buttons make their state pictures
        }
        // Loads into this one glyph directly, without a pick, so the other three targets have no
        // reason to change.
        form.SpeedButton1->Glyph().LoadFromFile(QFile::encodeName(window.path("other.bmp")));
        // Changes the glyph count, after which the buttons are drawn again below. Neither may
        // write into the shared pixels.
        form.SpinEdit1->setValue(3);
        for (TSpeedButton* button : buttons(form)) {
            QVERIFY(!button->grab().isNull());
        }
        QCOMPARE(box.texts, QStringList());
        const QList<QImage> after = targetImages(form);
        QCOMPARE(glyphImage(form.SpeedButton1), expected8(48, 16));
        // Index 1 is SpeedButton1, which was given the other picture and is checked above.
        for (int i : {0, 2, 3}) {
            QCOMPARE(after[i].cacheKey(), shared[i].cacheKey());
            QCOMPARE(after[i].convertToFormat(QImage::Format_RGB32), expected24(32, 16));
        }
    }

    // A pipe put where a listed file was cannot be read as a file: the pick
    // fails at once as for a file that cannot be opened, without waiting for
    // a writer, and the targets keep what they showed. (A volume that stops
    // answering is the stalled-volume test's case.)
    void pipeUnderAPictureNameIsRefusedAtOnce()
    {
        ErrorBoxRecorder box;
        Window window({{"good.bmp", bitmap24(32, 16, false)}, {"pipe.bmp", bitmap8(48, 16)}});
        TForm1& form = *window.form;
        window.pick(QStringLiteral("good.bmp"));
        const QList<QImage> before = targetImages(form);
        const QString pipe = window.path("pipe.bmp");
        // The list was read while this was still a normal file, so its row stays and can be
        // clicked after the pipe has taken the name.
        QVERIFY(QFile::remove(pipe));
        // Nobody opens the pipe for writing, so an ordinary blocking open for reading would never
        // return.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);

        QElapsedTimer timer;
        timer.start();
        window.pick(QStringLiteral("pipe.bmp"));
        // Staying under the deadline shows that the pipe was refused for what it is and not
        // because a time limit ran out.
        QVERIFY2(timer.elapsed() < kVolumeDeadline.count(),
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(box.texts, QStringList{QStringLiteral("Cannot open file %1.").arg(pipe)});
        const QList<QImage> after = targetImages(form);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(after[i].cacheKey(), before[i].cacheKey());
        }
    }

    void numberBoxSetsTheCountOfAllThreeButtons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("countWhileTyped");
        QTest::addColumn<QString>("textAfterLeaving");
        QTest::addColumn<int>("countAfterLeaving");
        QTest::newRow("3") << "3" << 3 << "3" << 3;
        // The count is kept within 1 to 4, and leaving the box corrects its text to match.
        QTest::newRow("7 counts as 4") << "7" << 4 << "4" << 4;
        // The buttons stay at their starting count of 2 while the 0 stands in the box; only
        // leaving it brings the count to 1.
        QTest::newRow("0 is ignored, leaving gives 1") << "0" << 2 << "1" << 1;
        QTest::newRow("-2 counts as 1") << "-2" << 1 << "1" << 1;
        QTest::newRow("letters read as 1") << "" << 1 << "" << 1;
    }
    void numberBoxSetsTheCountOfAllThreeButtons()
    {
        QFETCH(QString, typed);
        QFETCH(int, countWhileTyped);
        QFETCH(QString, textAfterLeaving);
        QFETCH(int, countAfterLeaving);
        Window window({});
        TForm1& form = *window.form;
        QApplication::setActiveWindow(&form);
        // Focus events reach the controls only in an active window, and the correction on leaving
        // the box depends on them.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.SpinEdit1->setFocus();
        // With the old text selected, the first key replaces it instead of adding to it.
        form.SpinEdit1->selectAll();
        // With nothing to type, Backspace deletes the selected text and leaves the box blank.
        if (typed.isEmpty()) {
            QTest::keyClick(form.SpinEdit1, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(form.SpinEdit1, typed);
        }
        for (TSpeedButton* button : buttons(form)) {
            QCOMPARE(button->NumGlyphs(), countWhileTyped);
        }
        // Moving the focus away makes the box settle its text, and the buttons must then follow
        // the settled value.
        form.FileListBox1->setFocus();
        QCOMPARE(form.SpinEdit1->text(), textAfterLeaving);
        for (TSpeedButton* button : buttons(form)) {
            QCOMPARE(button->NumGlyphs(), countAfterLeaving);
        }
    }
};

OLVIRTA_TEST_MAIN(TestPicking)
#include "tst_picking.moc"
