// SPDX-License-Identifier: MIT
// Picking a file as a person does it once: the program has just started, the
// file list shows the file, and the click on it runs until the preview and the
// three glyph buttons are drawn with the new picture (the settled screen). Each
// pick runs in a fresh process of this benchmark, so that nothing is left in
// memory by a pick before it. Beside it, in the same run:
//   - Qt's QImageReader reading the same file, first read in a fresh process
//     ("refused" where it does not read it: Qt caps an image's size);
//   - feh and nsxiv, each started on the same file and timed from its start
//     until its window shows the picture (on an Xvfb the benchmark starts);
//     a peer that is missing is reported and left out;
//   - the memory the pick adds to its process, against one decoded copy.
// For the glyph strip also the steady pick: the median of many more picks in
// the same process.
//
//   bench_picking [runs]      (medians of `runs` processes each, default 5;
//                              writes 316 MB and 1 GB files to $TMPDIR)
//   bench_picking quick       (one run with an 800 x 800 file, for the test suite)
//   bench_picking --pick FILE REPEAT   (internal: one pick, in this process)
//   bench_picking --qt FILE            (internal: one QImageReader read)

#include "app/olvirtaapplication.h"
#include "benchstats.h"
#include "bmpwriter.h"
#include "browser/tfilelistbox.h"
#include "glyph/tspeedbutton.h"
#include "main/tform1.h"
#include "main/tpanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A bottom-up bitmap of `bits` per pixel (8 with a grey table, or 24) whose
// pixels change along each row, written row by row: a large one held whole
// would take the memory the peers need.
void writeBitmap(const QString& path, int width, int height, int bits)
{
    const int stride = ((width * bits + 31) & ~31) / 8;
    bmpwriter::BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = std::uint16_t(bits);
    if (bits == 8) {
        bmp.colours = bmpwriter::greyTable(256);
    }
    const bmpwriter::Bytes header = bmp.beforePixels(std::size_t(stride) * std::size_t(height));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    file.write(reinterpret_cast<const char*>(header.data()), qint64(header.size()));
    QByteArray row(stride, 0);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < stride; ++i) {
            row[i] = char((i * 7 + y) & 0xff);
        }
        file.write(row);
    }
}

// Selects `name` in the file list as the user's click would.
void select(TForm1& form, const QString& name)
{
    TFileListBox* list = form.FileListBox1;
    const auto& items = list->Items();
    const int row =
        int(std::find_if(items.begin(), items.end(),
                         [&name](const TFileListBox::Entry& e) { return e.text == name; }) -
            items.begin());
    list->setCurrentIndex(list->model()->index(row, 0));
}

// The command the file list's click runs, then the preview and the buttons
// painted: milliseconds to the settled screen.
double pick(TForm1& form)
{
    const auto start = Clock::now();
    form.FileListBox1Click(form.FileListBox1);
    form.Panel1->repaint();
    form.GroupBox1->repaint();
    return msSince(start);
}

// The child's side of a pick: prints the first pick's milliseconds, the median
// of `repeat` - 1 more, and the memory the first pick added, in copies of the
// decoded picture.
int pickInThisProcess(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OlvirtaApplication app(argc, argv);
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));
    const int repeat = std::max(1, std::atoi(argv[3]));
    QDir::setCurrent(file.absolutePath());
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    select(form, file.fileName());
    {
        // The peak from here on: "5" resets it to what the process holds now.
        std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear != nullptr) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
    }
    const long baseline = statusKiB("VmRSS:");
    const double first = pick(form);
    const double peakKiB = double(statusKiB("VmHWM:") - baseline);
    const double decodedKiB = double(form.SpeedButton1->Glyph().image().sizeInBytes()) / 1024.0;
    std::vector<double> more;
    for (int i = 1; i < repeat; ++i) {
        more.push_back(pick(form));
    }
    std::printf("%.4f %.4f %.3f\n", first, more.empty() ? first : median(more),
                peakKiB / decodedKiB);
    return 0;
}

int qtReadInThisProcess(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto start = Clock::now();
    QImageReader reader(QString::fromLocal8Bit(argv[2]));
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    const double took = msSince(start);
    if (image.isNull()) {
        return 1;
    }
    std::printf("%.4f\n", took);
    return 0;
}

// The display number a server writes to `fd` once it takes clients; empty if
// it ends or says nothing within ten seconds.
std::string displayNumberFrom(int fd)
{
    std::string number;
    pollfd waiting{fd, POLLIN, 0};
    char digit = 0;
    while (::poll(&waiting, 1, 10000) == 1 && ::read(fd, &digit, 1) == 1 && digit != '\n') {
        number += digit;
    }
    return number;
}

// An X server of the benchmark's own, with a black root, for the peers.
class PeerScreen {
public:
    PeerScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        int told[2];
        if (xvfb.isEmpty() || ::pipe(told) != 0) {
            return;
        }
        // Xvfb picks a free display itself and writes its number to the pipe:
        // a number chosen here could be another test's server by the time this
        // one starts, and the peers would then draw there.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QString::number(told[1]),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-br"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(told[1]);
        const std::string number = displayNumberFrom(told[0]);
        ::close(told[0]);
        if (!number.empty()) {
            m_name = number;
            m_name.insert(m_name.begin(), ':');
            m_connection = xcb_connect(m_name.c_str(), nullptr);
            if (xcb_connection_has_error(m_connection) != 0) {
                xcb_disconnect(m_connection);
                m_connection = nullptr;
            }
        }
        if (m_connection != nullptr) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        } else {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    ~PeerScreen()
    {
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
        m_server.kill();
        m_server.waitForFinished();
    }
    bool ready() const { return m_connection != nullptr; }
    const std::string& name() const { return m_name; }

    // Whether a picture shows: one of a few small squares holds more than one
    // colour (the root and an empty window are plain). The squares lie at the
    // top left, where a window of the picture's size opens, and around the
    // middle of a window of 800 x 600 there, where a small picture is centred.
    bool pictureShows()
    {
        struct Square {
            std::int16_t x, y;
            std::uint16_t width, height;
        };
        static constexpr Square kSquares[] = {
            {0, 0, 16, 16}, {100, 100, 32, 32}, {384, 292, 32, 16}};
        return std::any_of(std::begin(kSquares), std::end(kSquares), [this](const Square& square) {
            return isMixed(square.x, square.y, square.width, square.height);
        });
    }

private:
    bool isMixed(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
    {
        xcb_get_image_cookie_t cookie = xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                      m_root, x, y, width, height, ~0U);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        if (reply == nullptr) {
            return false;
        }
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
        const int count = xcb_get_image_data_length(reply) / 4;
        const bool mixed =
            count > 0 && std::any_of(pixels, pixels + count, [pixels](std::uint32_t p) {
                return (p & 0xffffff) != (pixels[0] & 0xffffff);
            });
        std::free(reply);
        return mixed;
    }

    QProcess m_server;
    std::string m_name;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// Milliseconds from the start of `program` on `file` until its picture shows;
// nothing when it never does within a minute.
std::optional<double> peerShows(PeerScreen& display, const QString& program, const QString& file)
{
    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.name()));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = Clock::now();
    peer.start(program, {file});
    std::optional<double> shown;
    while (msSince(start) < 60000 && peer.state() != QProcess::NotRunning) {
        if (display.pictureShows()) {
            shown = msSince(start);
            break;
        }
        // A short pause between looks leaves the cores to the peer.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    peer.kill();
    peer.waitForFinished();
    // The next run starts on a plain screen again.
    while (display.pictureShows() && msSince(start) < 70000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return shown;
}

struct FreshPick {
    double first = 0;
    double steady = 0;
    double peakCopies = 0;
};

std::optional<FreshPick> freshPick(const char* self, const QString& file, int repeat)
{
    const std::string output = outputOfFreshProcess(
        {self, "--pick", QFile::encodeName(file).toStdString(), std::to_string(repeat)});
    FreshPick result;
    if (output.empty() || std::sscanf(output.c_str(), "%lf %lf %lf", &result.first, &result.steady,
                                      &result.peakCopies) != 3) {
        return std::nullopt;
    }
    return result;
}

std::optional<double> freshQtRead(const char* self, const QString& file)
{
    const std::string output =
        outputOfFreshProcess({self, "--qt", QFile::encodeName(file).toStdString()});
    if (output.empty()) {
        return std::nullopt;
    }
    return std::strtod(output.c_str(), nullptr);
}

std::string cell(const std::vector<double>& values, const char* format = "%.1f ms")
{
    if (values.empty()) {
        return "n/a";
    }
    char text[48];
    std::snprintf(text, sizeof text, format, median(values));
    return text;
}

std::string ratioCell(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    if (ours.empty() || theirs.empty()) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", median(theirs) / median(ours));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--pick") == 0) {
        return pickInThisProcess(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "--qt") == 0) {
        return qtReadInThisProcess(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
    const int runs = quick ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    struct File {
        std::string label;
        int side;
        int bits;
        int repeat; // picks in the process, the first one timed on its own
    };
    std::vector<File> files = {{"glyph8_64x16", 0, 8, quick ? 10 : 2000}};
    if (quick) {
        files.push_back({"rgb24_800x800", 800, 24, 1});
    } else {
        files.push_back({"rgb24_10266x10266 (316 MB)", 10266, 24, 1});
        files.push_back({"rgb24_18900x18900 (1.07 GB)", 18900, 24, 1});
    }

    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("olvirta-bench-pick-XXXXXX")));
    std::vector<QString> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("pick%1.bmp").arg(i));
        if (files[i].side == 0) {
            writeBitmap(path, 64, 16, files[i].bits);
        } else {
            writeBitmap(path, files[i].side, files[i].side, files[i].bits);
        }
        paths.push_back(path);
    }

    PeerScreen display;
    std::vector<std::pair<std::string, QString>> peers;
    for (const char* name : {"feh", "nsxiv"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) {
            std::printf("peer %s: not installed, left out\n", name);
        } else if (!display.ready()) {
            std::printf("peer %s: no Xvfb to show it on, left out\n", name);
        } else {
            peers.emplace_back(name, program);
        }
    }

    std::printf("\nFirst pick in a fresh process, to the settled screen (medians of %d "
                "processes each; peers from their start to the picture shown)\n\n",
                runs);
    std::printf("| file | first pick | steady pick | Qt's first read | feh | nsxiv "
                "| Qt / pick | feh / pick | nsxiv / pick | peak, decoded copies |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<double> first, steady, copies, qtRead;
        std::vector<std::vector<double>> peerTimes(peers.size());
        // The contestants take turns run by run, so that a change in the
        // machine's load falls on all of them alike.
        for (int run = 0; run < runs; ++run) {
            if (const auto p = freshPick(argv[0], paths[i], files[i].repeat)) {
                first.push_back(p->first);
                steady.push_back(p->steady);
                copies.push_back(p->peakCopies);
            } else {
                std::printf("%s: a fresh pick failed\n", files[i].label.c_str());
                return 1;
            }
            if (const auto q = freshQtRead(argv[0], paths[i])) {
                qtRead.push_back(*q);
            }
            for (std::size_t k = 0; k < peers.size(); ++k) {
                if (const auto shown = peerShows(display, peers[k].second, paths[i])) {
                    peerTimes[k].push_back(*shown);
                }
            }
        }
        auto peerColumn = [&](const char* name) -> const std::vector<double>& {
            static const std::vector<double> none;
            for (std::size_t k = 0; k < peers.size(); ++k) {
                if (peers[k].first == name) {
                    return peerTimes[k];
                }
            }
            return none;
        };
        const bool small = files[i].side == 0;
        const char* format = small ? "%.3f ms" : "%.1f ms";
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", files[i].label.c_str(),
                    cell(first, format).c_str(), cell(steady, format).c_str(),
                    qtRead.empty() ? "refused" : cell(qtRead, format).c_str(),
                    cell(peerColumn("feh")).c_str(), cell(peerColumn("nsxiv")).c_str(),
                    ratioCell(first, qtRead).c_str(), ratioCell(first, peerColumn("feh")).c_str(),
                    ratioCell(first, peerColumn("nsxiv")).c_str(),
                    small ? "n/a" : cell(copies, "%.2f").c_str());
        std::fflush(stdout);
    }
    return 0;
}
