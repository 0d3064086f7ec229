// SPDX-License-Identifier: MIT
// bmp2png writes every form of image the bitmap reader makes as a PNG with
// exactly the reader's pixels, and reads a file as the program does: huge
// files that hold a small picture cost it what they cost the program.

#include "bmpwriter.h"
#include "graphics/bitmapreader.h"
#include "imagecheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bmpwriter;

Q_DECLARE_METATYPE(bmpwriter::BmpFile)

namespace {

constexpr int kWidth = 19; // odd, so that rows need padding
constexpr int kHeight = 16;

// Distinct, non-grey colours for a table of `count` entries.
std::vector<std::uint32_t> colourTable(int count)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t r = (i * 67 + 13) & 0xff;
        const std::uint32_t g = (i * 151 + 71) & 0xff;
        const std::uint32_t b = (i * 29 + 200) & 0xff;
        table.push_back(r << 16 | g << 8 | b);
    }
    return table;
}

// An index for every pixel, running through all `values` (bottom-up rows).
int indexAt(int x, int row, int values)
{
    return (x + row * kWidth) % values;
}

// An indexed bitmap of `bits` per pixel whose colour table has `entries`
// entries, stated in biClrUsed; the pixels use every index below `entries`
// that the depth can express.
BmpFile indexed(int bits, int entries, std::vector<std::uint32_t> table)
{
    BmpFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.bitCount = std::uint16_t(bits);
    file.colorsUsed = std::uint32_t(entries);
    file.colours = std::move(table);
    const int values = std::min(entries, 1 << bits);
    std::vector<Bytes> rows;
    for (int row = 0; row < kHeight; ++row) {
        std::vector<int> indices;
        for (int x = 0; x < kWidth; ++x) {
            indices.push_back(indexAt(x, row, values));
        }
        if (bits == 1) {
            rows.push_back(bitRow(indices));
        } else if (bits == 4) {
            rows.push_back(nibbleRow(indices));
        } else {
            rows.push_back(Bytes(indices.begin(), indices.end()));
        }
    }
    file.pixels = paddedRows(rows);
    return file;
}

BmpFile indexed(int bits, int entries)
{
    return indexed(bits, entries, colourTable(entries));
}

// A bitmap of 16, 24 or 32 bits per pixel with varied pixel values.
BmpFile direct(int bits, std::vector<std::uint32_t> masks = {})
{
    BmpFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.bitCount = std::uint16_t(bits);
    if (!masks.empty()) {
        file.compression = 3;
        file.masks = std::move(masks);
    }
    std::vector<Bytes> rows;
    for (int row = 0; row < kHeight; ++row) {
        std::vector<std::uint32_t> values;
        for (int x = 0; x < kWidth; ++x) {
            values.push_back(std::uint32_t(x * 0x0b1d3 + row * 0x3c5e7 + 0x1234567) & 0xffffff);
        }
        rows.push_back(bits == 24 ? bgrRow(values) : wordRow(values, bits / 8));
    }
    file.pixels = paddedRows(rows);
    return file;
}

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

// What a run of a program cost, as the system counted it.
struct Run {
    bool started = false; // false: it could not be run under watch
    int exitCode = -1;    // -1 when it did not end by itself
    long peakKiB = 0;     // VmHWM, taken as it exits
    double cpuSeconds = 0;
    QByteArray errors; // standard error
};

long peakKiBOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// Runs `program` with `arguments` traced, so that its peak resident memory can
// be read from /proc at the moment it exits, while its memory is still there
// (after it has gone the figure is gone with it; the child's own ru_maxrss
// would also count the pages of this process that it inherited at the fork).
// Its address space is limited, so that a reader that takes a huge file into
// memory fails instead of taking the machine's. Ended after `limitMs`.
Run runWatched(const QByteArray& program, const QList<QByteArray>& arguments, int limitMs = 60000)
{
    Run run;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        return run;
    }
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.constData()));
    }
    argv.push_back(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The leak check stops a process's threads by tracing them, which a
    // traced process cannot; the cases run untraced check for leaks.
    if (!qgetenv("ASAN_OPTIONS").contains("detect_leaks=0")) {
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
    }
#endif
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errors[1], STDERR_FILENO);
#ifndef __SANITIZE_ADDRESS__
        // Under AddressSanitizer its shadow memory alone is terabytes of
        // address space; the peak below still tells what was held.
        const rlimit space{kGiB, kGiB};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(125);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    int status = 0;
    // The child stops once its new program is loaded.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        ::close(errors[0]);
        return run;
    }
    run.started = true;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    rusage usage{};
    for (;;) {
        const pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
        if (got == 0) {
            if (timer.elapsed() > limitMs) {
                ::kill(pid, SIGKILL);
            }
            ::usleep(1000);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || !WIFSTOPPED(status)) {
            break;
        }
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
            run.peakKiB = peakKiBOf(pid);
            signal = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, signal);
    }
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(errors[0], buffer, sizeof buffer)) > 0) {
        run.errors.append(buffer, got);
    }
    ::close(errors[0]);
    return run;
}

// A file of `length` bytes that holds `head` at its start and `tail` at
// `tailAt`, holes elsewhere.
bool writeSparse(const QString& path, const Bytes& head, std::uint64_t length,
                 std::uint64_t tailAt = 0, const Bytes& tail = {})
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size());
    ok = ok && ::pwrite(fd, tail.data(), tail.size(), off_t(tailAt)) == ssize_t(tail.size());
    ok = ok && ::ftruncate(fd, off_t(length)) == 0;
    return ::close(fd) == 0 && ok;
}

// The 4 x 4 picture every large file holds: each pixel its own colour.
std::uint32_t pictureColour(int x, int y)
{
    return std::uint32_t(0x204080 + x * 0x300000 + y * 0x003c10) & 0xffffff;
}

QImage expectedPicture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.setPixel(x, y, 0xff000000 | pictureColour(x, y));
        }
    }
    return image;
}

// The 4 x 4 picture as a 24-bit bitmap (bottom row first).
BmpFile picture24()
{
    BmpFile file;
    file.width = 4;
    file.height = 4;
    std::vector<Bytes> rows;
    for (int y = 3; y >= 0; --y) {
        std::vector<std::uint32_t> row;
        for (int x = 0; x < 4; ++x) {
            row.push_back(pictureColour(x, y));
        }
        rows.push_back(bgrRow(row));
    }
    file.pixels = paddedRows(rows);
    return file;
}

// How a large case is laid out on disk.
enum class Layout {
    PictureThenHole, // the 4 x 4 picture, then a hole up to the length
    HugeColourTable, // an 8-bit 4 x 4 picture whose table claims 2^30 entries
    Empty,           // a file of length 0
    DevNull,         // /dev/null itself
};

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestBmp2Png : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void writesTheReadersImage_data()
    {
        QTest::addColumn<BmpFile>("file");
        QTest::addColumn<QImage::Format>("form");
        const auto mono = QImage::Format_Mono;
        const auto indexed8 = QImage::Format_Indexed8;
        QTest::newRow("1-bit, 2 colours") << indexed(1, 2) << mono;
        QTest::newRow("1-bit, black and white") << indexed(1, 2, {0x000000, 0xffffff}) << mono;
        QTest::newRow("1-bit, white and black") << indexed(1, 2, {0xffffff, 0x000000}) << mono;
        QTest::newRow("1-bit, 1 colour") << indexed(1, 1) << mono;
        QTest::newRow("1-bit, 3 colours") << indexed(1, 3) << mono;
        QTest::newRow("1-bit, 17 colours") << indexed(1, 17) << mono;
        QTest::newRow("1-bit, 256 colours") << indexed(1, 256) << mono;
        QTest::newRow("4-bit, 16 colours") << indexed(4, 16) << indexed8;
        QTest::newRow("4-bit, 2 colours") << indexed(4, 2) << indexed8;
        QTest::newRow("4-bit, 5 colours") << indexed(4, 5) << indexed8;
        QTest::newRow("4-bit, 256 colours") << indexed(4, 256) << indexed8;
        QTest::newRow("8-bit, 256 colours") << indexed(8, 256) << indexed8;
        QTest::newRow("8-bit, 1 colour") << indexed(8, 1) << indexed8;
        QTest::newRow("8-bit, 17 colours") << indexed(8, 17) << indexed8;
        QTest::newRow("8-bit, grey ramp") << indexed(8, 256, greyTable(256)) << indexed8;
        QTest::newRow("8-bit, 4 greys") << indexed(8, 4, greyTable(4)) << indexed8;
        QTest::newRow("16-bit 5-5-5") << direct(16) << QImage::Format_RGB555;
        QTest::newRow("16-bit 5-6-5")
            << direct(16, {0xf800, 0x07e0, 0x001f}) << QImage::Format_RGB16;
        QTest::newRow("16-bit, other masks")
            << direct(16, {0x000f, 0x00f0, 0x0f00}) << QImage::Format_RGB32;
        QTest::newRow("24-bit") << direct(24) << QImage::Format_BGR888;
        QTest::newRow("32-bit") << direct(32) << QImage::Format_RGB32;
        QTest::newRow("32-bit, other masks")
            << direct(32, {0x0000ff, 0x00ff00, 0xff0000}) << QImage::Format_RGB32;
    }
    void writesTheReadersImage()
    {
        QFETCH(BmpFile, file);
        QFETCH(QImage::Format, form);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString bmp = m_dir.filePath(name + QStringLiteral(".bmp"));
        const QString png = m_dir.filePath(name + QStringLiteral(".png"));
        QVERIFY(writeFile(QFile::encodeName(bmp).toStdString(), file.bytes()));
        const QImage program = readBitmapFile(QFile::encodeName(bmp)).image;
        QCOMPARE(program.format(), form);

        QProcess tool;
        tool.start(QStringLiteral(BMP2PNG_PATH), {bmp, png});
        QVERIFY(tool.waitForFinished());
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 tool.readAllStandardError().constData());
        QVERIFY(tool.readAllStandardError().isEmpty());

        QImage written;
        QVERIFY2(written.load(png, "PNG"), "the PNG file does not load");
        const QString problem = compareImages(written.convertToFormat(QImage::Format_RGB32),
                                              program.convertToFormat(QImage::Format_RGB32),
                                              QStringLiteral("bmp2png-") + name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Huge files that hold a small picture, and files of no length: the same
    // outcome as the program's, at the cost of reading the picture, not the
    // file. The files are sparse, made in the build tree, where holes cost
    // nothing.
    void readsAFileAsTheProgramDoes_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<quint64>("length");
        QTest::addColumn<bool>("picture"); // else: refused as an empty file
        QTest::newRow("4 GiB + 60 B holding a 4 x 4 picture")
            << Layout::PictureThenHole << quint64(4 * kGiB + 60) << true;
        QTest::newRow("2 GiB holding a 4 x 4 picture")
            << Layout::PictureThenHole << quint64(2 * kGiB) << true;
        QTest::newRow("5 GiB with a 4 GiB colour table")
            << Layout::HugeColourTable << quint64(5 * kGiB) << true;
        QTest::newRow("/dev/null") << Layout::DevNull << quint64(0) << false;
        QTest::newRow("an empty file") << Layout::Empty << quint64(0) << false;
    }
    void readsAFileAsTheProgramDoes()
    {
        QFETCH(Layout, layout);
        QFETCH(quint64, length);
        QFETCH(bool, picture);
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bmp2png-XXXXXX"));
        QVERIFY(dir.isValid());
        QString in = dir.filePath(QStringLiteral("in.bmp"));
        const QString png = dir.filePath(QStringLiteral("out.png"));
        switch (layout) {
        case Layout::PictureThenHole:
            QVERIFY(writeSparse(in, picture24().bytes(), length));
            break;
        case Layout::HugeColourTable: {
            // Entry i of the table is the colour of pixel i; the pixels, after
            // the whole table, index it.
            BmpFile file;
            file.width = 4;
            file.height = 4;
            file.bitCount = 8;
            file.colorsUsed = std::uint32_t(kGiB);
            Bytes indices;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    file.colours.push_back(pictureColour(x, y));
                    indices.push_back(std::uint8_t((3 - y) * 4 + x)); // bottom row first
                }
            }
            QVERIFY(writeSparse(in, file.beforePixels(0), length, 14 + 40 + 4 * kGiB, indices));
            break;
        }
        case Layout::Empty:
            QVERIFY(writeSparse(in, {}, 0));
            break;
        case Layout::DevNull:
            in = QStringLiteral("/dev/null");
            break;
        }
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(in).constData(), &info), 0);
        if (std::uint64_t(info.st_blocks) * 512 > 64 * 1024 * 1024) {
            QSKIP("the build tree's file system does not keep holes in files");
        }

        const Run run = runWatched(BMP2PNG_PATH, {QFile::encodeName(in), QFile::encodeName(png)});
        if (!run.started) {
            QSKIP("bmp2png cannot be run under ptrace here, so its peak memory is not known");
        }
        const QString outcome = QStringLiteral("exit %1, %2 s CPU, peak %3 KiB, errors: %4")
                                    .arg(run.exitCode)
                                    .arg(run.cpuSeconds, 0, 'f', 3)
                                    .arg(run.peakKiB)
                                    .arg(QString::fromLocal8Bit(run.errors).trimmed());
        qInfo("%s", qPrintable(outcome));
        if (picture) {
            QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(outcome));
            QImage written;
            QVERIFY2(written.load(png, "PNG"), "the PNG file does not load");
            const QString problem =
                compareImages(written.convertToFormat(QImage::Format_RGB32), expectedPicture(),
                              QStringLiteral("bmp2png-large"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY2(run.exitCode == 1, qPrintable(outcome));
            QCOMPARE(QString::fromLocal8Bit(run.errors),
                     in + QStringLiteral(": the file is empty; no picture to write\n"));
            QVERIFY(!QFile::exists(png));
        }
        QVERIFY2(run.peakKiB > 0 && run.peakKiB < 64 * 1024, qPrintable(outcome));
        QVERIFY2(run.cpuSeconds < 1.0, qPrintable(outcome));
    }
};

QTEST_GUILESS_MAIN(TestBmp2Png)
#include "tst_bmp2png.moc"
