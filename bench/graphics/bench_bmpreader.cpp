// SPDX-License-Identifier: MIT
// Bitmap reader benchmark: each file goes from its path to a paintable QImage
// with our reader, with Qt's QImageReader (its allocation limit lifted) and with
// stb_image, in the same run; beside them the floor: reading the file in 64 KiB
// chunks and writing the decoded bytes once into a fresh buffer of the size our
// reader keeps. Our reader runs on the calling thread, as the others do, and
// again as the program calls it, on a thread of its own under a deadline.
// Three tables:
//   - reads in a loop: medians and ratios;
//   - the first read in a fresh process, ours (under the deadline) beside Qt's,
//     as a picture is read once in a program that has just started;
//   - the spread of reads under the deadline: 300 reads of each large file,
//     their median, 99th percentile and the reads more than 10 ms above the
//     median.
//
// Usage: bench_bmpreader [FOLDER] [SAMPLES] [NAME] [READS]
//   FOLDER holds the generated files (default: $TMPDIR/olvirta-bench-bmp; made
//   on the first run, about 400 MB); SAMPLES is the number of timed runs per
//   reader and file (default 7), and of fresh processes per reader; NAME, when
//   given, keeps only the files whose name contains it; READS, when given,
//   caps the reads of a file per run (the glyph is read 100 000 times) and of
//   the spread table, for a quick run.
//   bench_bmpreader --first READER FILE   (one read in this process: ours, qt)

#include "benchstats.h"
#include "bmpwriter.h"
#include "graphics/bitmapreader.h"
#include "graphics/bmpdecoder.h"
#include "platform/exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

using namespace bmpwriter;

namespace {

struct Case {
    std::string name;
    BmpFile (*make)();
    int readsPerSample = 1; // the glyph is read many times per sample
};

std::vector<std::uint8_t> gradientRows(int width, int height, int bits)
{
    const std::size_t stride = std::size_t((std::int64_t(width) * bits + 31) / 32 * 4);
    std::vector<std::uint8_t> pixels(stride * std::size_t(height));
    std::minstd_rand random(7);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels.data() + std::size_t(y) * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            row[i] = std::uint8_t(i / 7 + y / 5 + (random() & 15));
        }
    }
    return pixels;
}

BmpFile uncompressed(int width, int height, int bits)
{
    BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = std::uint16_t(bits);
    if (bits <= 8) {
        bmp.colours = greyTable(1 << bits);
    }
    bmp.pixels = gradientRows(width, height, bits);
    return bmp;
}

// Rows of runs (4 to 28 pixels) and absolute runs (3 to 5 pixels) in turn, half
// of each, so that about 80 % of the pixels lie in runs.
BmpFile runLength(int width, int height, bool rle4)
{
    BmpFile bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.bitCount = rle4 ? 4 : 8;
    bmp.compression = rle4 ? 2 : 1;
    bmp.colours = greyTable(rle4 ? 16 : 256);
    std::minstd_rand random(11);
    Bytes& out = bmp.pixels;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const int left = width - x;
            if (random() % 2 == 0 || left < 3) {
                const int n = std::min(left, int(4 + random() % 25));
                out.push_back(std::uint8_t(n));
                out.push_back(std::uint8_t(random()));
                x += n;
            } else {
                const int n = std::min(left, int(3 + random() % 3));
                out.push_back(0);
                out.push_back(std::uint8_t(n));
                const int bytes = rle4 ? (n + 1) / 2 : n;
                for (int i = 0; i < bytes; ++i) {
                    out.push_back(std::uint8_t(random()));
                }
                if (bytes % 2 != 0) {
                    out.push_back(0);
                }
                x += n;
            }
        }
        out.push_back(0);
        out.push_back(y + 1 == height ? 1 : 0);
    }
    bmp.sizeImage = std::uint32_t(out.size());
    return bmp;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"rgb24_8000x8000", [] { return uncompressed(8000, 8000, 24); }},
        {"rgb32_4096x4096", [] { return uncompressed(4096, 4096, 32); }},
        {"pal8_8000x8000", [] { return uncompressed(8000, 8000, 8); }},
        {"rle8_4000x4000", [] { return runLength(4000, 4000, false); }},
        {"rle4_4000x4000", [] { return runLength(4000, 4000, true); }},
        {"mono_8000x8000", [] { return uncompressed(8000, 8000, 1); }},
        {"rgb565_4096x4096",
         [] {
             BmpFile bmp = uncompressed(4096, 4096, 16);
             bmp.compression = 3;
             bmp.masks = {0xf800, 0x07e0, 0x001f};
             return bmp;
         }},
        {"glyph8_64x16", [] { return uncompressed(64, 16, 8); }, 100000},
    };
    return all;
}

// ---- the readers ----------------------------------------------------------

volatile std::uint32_t g_sink;

void consume(const QImage& image)
{
    if (image.isNull()) {
        throw Exception("a reader returned no image");
    }
    g_sink = g_sink + image.constBits()[0];
}

// As the program reads a picked file: the open and the reads on a thread of
// their own, under a deadline.
QImage ours(const QString& path)
{
    return readBitmapFile(QFile::encodeName(path)).image;
}

// The same decoding on the calling thread, as the other readers run: what the
// decoder itself costs.
QImage oursInPlace(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Exception("cannot open " + path.toStdString());
    }
    bmp::FileSource source(fd);
    bmp::Image image;
    const bmp::Status status = bmp::decode(source, image);
    ::close(fd);
    if (status != bmp::Status::Ok) {
        throw Exception("our decoder refused " + path.toStdString());
    }
    return toQImage(std::move(image));
}

QImage qt(const QString& path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(0);
    return reader.read();
}

// stb's pixels wrapped in a QImage without a copy; null when stb refuses.
QImage stb(const QString& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* data = stbi_load(QFile::encodeName(path).constData(), &width, &height, &channels, 0);
    if (data == nullptr) {
        return QImage();
    }
    const QImage::Format format = channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    return QImage(data, width, height, qsizetype(width) * channels, format, stbi_image_free, data);
}

// Reads in 64 KiB chunks and writes `kept` bytes once into `out` (the file's
// bytes, then zeros where a compressed file is shorter).
void copyInChunks(const QByteArray& path, std::uint8_t* out, std::size_t kept)
{
    static std::uint8_t chunk[64 * 1024];
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Exception("cannot open " + path.toStdString());
    }
    std::size_t at = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
        const std::size_t n = std::min(std::size_t(got), kept - at);
        std::memcpy(out + at, chunk, n);
        at += n;
    }
    std::memset(out + at, 0, kept - at);
    ::close(fd);
    g_sink = g_sink + out[kept - 1];
}

// The floor: a fresh buffer from the ordinary allocator.
void floorRead(const QByteArray& path, std::size_t kept)
{
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[kept]);
    copyInChunks(path, out.get(), kept);
}

// ---- timing ---------------------------------------------------------------

// Median seconds per read of each reader over `samples` timed runs, after one
// untimed run each. The readers take turns within every sample, so that a
// change in the machine's load falls on all of them alike.
std::vector<double> medians(const std::vector<std::function<void()>>& readers, int samples,
                            int readsPerSample)
{
    for (const auto& read : readers) {
        read();
    }
    std::vector<std::vector<double>> times(readers.size());
    for (int s = 0; s < samples; ++s) {
        for (std::size_t k = 0; k < readers.size(); ++k) {
            const std::size_t r = (k + std::size_t(s)) % readers.size();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < readsPerSample; ++i) {
                readers[r]();
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            times[r].push_back(took.count() / readsPerSample);
        }
    }
    std::vector<double> result;
    for (const auto& t : times) {
        result.push_back(median(t));
    }
    return result;
}

QString ensureFile(const QString& folder, const Case& c)
{
    const QString path = folder + QLatin1Char('/') + QString::fromStdString(c.name) + ".bmp";
    if (!QFileInfo::exists(path)) {
        std::printf("writing %s\n", qPrintable(path));
        writeFile(QFile::encodeName(path).toStdString(), c.make().bytes());
    }
    return path;
}

// Our image against Qt's on a grid of pixels: the two readers must agree,
// exactly, but for up to 8 per channel where Qt widens a 5- or 6-bit channel by
// multiplying instead of repeating its bits.
bool sameColours(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size()) {
        return false;
    }
    const int step = a.width() > 256 ? 97 : 1;
    for (int y = 0; y < a.height(); y += step) {
        for (int x = 0; x < a.width(); x += step) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

std::string unit(double seconds, bool micro)
{
    char text[32];
    std::snprintf(text, sizeof text, micro ? "%.2f us" : "%.1f ms", seconds * (micro ? 1e6 : 1e3));
    return text;
}

std::string ratio(std::optional<double> a, double b)
{
    if (!a) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", *a / b);
    return text;
}

// Seconds of one read by `reader` in a fresh process of this benchmark, or
// nothing when it failed.
std::optional<double> firstRead(const char* self, const char* reader, const QString& path)
{
    const std::string output =
        outputOfFreshProcess({self, "--first", reader, QFile::encodeName(path).toStdString()});
    if (output.empty()) {
        return std::nullopt;
    }
    return std::strtod(output.c_str(), nullptr);
}

// The child's side of firstRead().
int readFirst(const std::string& reader, const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    consume(reader == "qt" ? qt(path) : ours(path));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f\n", took.count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Reading needs no screen: without a window system chosen, none is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--first") == 0) {
        return readFirst(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    // Every large buffer is a fresh mapping for every reader, as in the
    // program's first read; without this glibc's sliding threshold lets some
    // buffers reuse warm pages and others not, depending on the order of the
    // runs.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);

    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/olvirta-bench-bmp");
    const int samples = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::string only = argc > 3 ? argv[3] : "";
    const int readsCap = argc > 4 ? std::max(1, std::atoi(argv[4])) : 0;
    QDir().mkpath(folder);

    struct Listed {
        const Case* c;
        QString path;
    };
    std::vector<Listed> files;
    for (const Case& c : cases()) {
        if (c.name.find(only) != std::string::npos) {
            files.push_back({&c, ensureFile(folder, c)});
        }
    }

    std::printf("\nReads in a loop (medians of %d samples)\n", samples);
    std::printf("\n| file | ours | Qt | stb | floor | Qt / ours | stb / ours | ours / floor "
                "| ours under a deadline | that / ours |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [c, path] : files) {
        const QByteArray nativePath = QFile::encodeName(path);
        const QImage mine = ours(path);
        const std::size_t kept = std::size_t(mine.sizeInBytes());
        const int tolerance = readBitmapFile(nativePath).bitsPerPixel == 16 ? 8 : 0;
        if (!sameColours(mine, qt(path), tolerance)) {
            std::printf("%s: our image and Qt's differ\n", c->name.c_str());
            return 1;
        }
        const bool stbReads = !stb(path).isNull();

        const int n = readsCap > 0 ? std::min(readsCap, c->readsPerSample) : c->readsPerSample;
        std::vector<std::function<void()>> readers = {
            [&] { consume(oursInPlace(path)); },
            [&] { consume(qt(path)); },
            [&] { floorRead(nativePath, kept); },
            [&] { consume(ours(path)); },
        };
        if (stbReads) {
            readers.push_back([&] { consume(stb(path)); });
        }
        const std::vector<double> t = medians(readers, samples, n);
        const double tOurs = t[0];
        const double tQt = t[1];
        const double tFloor = t[2];
        const double tBounded = t[3];
        const std::optional<double> tStb = stbReads ? std::optional<double>(t[4]) : std::nullopt;

        const bool micro = c->readsPerSample > 1;
        std::printf("| %s%s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", c->name.c_str(),
                    micro ? " (per file)" : "", unit(tOurs, micro).c_str(),
                    unit(tQt, micro).c_str(), tStb ? unit(*tStb, micro).c_str() : "n/a",
                    unit(tFloor, micro).c_str(), ratio(tQt, tOurs).c_str(),
                    ratio(tStb, tOurs).c_str(), ratio(tOurs, tFloor).c_str(),
                    unit(tBounded, micro).c_str(), ratio(tBounded, tOurs).c_str());
        std::fflush(stdout);
    }

    std::printf("\nThe first read in a fresh process (medians of %d processes each)\n", samples);
    std::printf("\n| file | ours, under a deadline | Qt | Qt / ours |\n|---|---|---|---|\n");
    for (const auto& [c, path] : files) {
        std::vector<double> mine;
        std::vector<double> theirs;
        for (int s = 0; s < samples; ++s) {
            const std::optional<double> a = firstRead(argv[0], "ours", path);
            const std::optional<double> b = firstRead(argv[0], "qt", path);
            if (!a || !b) {
                std::printf("%s: a fresh process failed\n", c->name.c_str());
                return 1;
            }
            mine.push_back(*a);
            theirs.push_back(*b);
        }
        const bool micro = c->readsPerSample > 1;
        std::printf("| %s | %s | %s | %s |\n", c->name.c_str(), unit(median(mine), micro).c_str(),
                    unit(median(theirs), micro).c_str(),
                    ratio(median(theirs), median(mine)).c_str());
        std::fflush(stdout);
    }

    const int spreadReads = readsCap > 0 ? std::min(readsCap, 300) : 300;
    std::printf("\nReads under the deadline, %d of each large file, beside as many on the calling "
                "thread (taking turns)\n",
                spreadReads);
    std::printf("\n| file | median | 99th percentile | slowest | reads > median + 10 ms "
                "| on the calling thread: median | slowest | reads > median + 10 ms |\n"
                "|---|---|---|---|---|---|---|---|\n");
    struct Spread {
        double middle, p99, slowest;
        int outliers;
    };
    auto spreadOf = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const double middle = median(times);
        const auto outliers = std::count_if(times.begin(), times.end(),
                                            [middle](double t) { return t > middle + 0.010; });
        return Spread{middle, times[times.size() * 99 / 100], times.back(), int(outliers)};
    };
    for (const auto& [c, path] : files) {
        if (c->readsPerSample > 1) {
            continue;
        }
        std::vector<double> bounded;
        std::vector<double> inPlace;
        for (int i = 0; i < spreadReads; ++i) {
            for (int k = 0; k < 2; ++k) {
                const bool underDeadline = (k + i) % 2 == 0;
                const auto start = std::chrono::steady_clock::now();
                consume(underDeadline ? ours(path) : oursInPlace(path));
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                (underDeadline ? bounded : inPlace).push_back(took.count());
            }
        }
        const Spread b = spreadOf(bounded);
        const Spread p = spreadOf(inPlace);
        std::printf("| %s | %s | %s | %s | %d | %s | %s | %d |\n", c->name.c_str(),
                    unit(b.middle, false).c_str(), unit(b.p99, false).c_str(),
                    unit(b.slowest, false).c_str(), b.outliers, unit(p.middle, false).c_str(),
                    unit(p.slowest, false).c_str(), p.outliers);
        std::fflush(stdout);
    }
    return 0;
}
