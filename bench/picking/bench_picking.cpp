// SPDX-License-Identifier: MIT
// Picking a file, end to end: from the file list's click to the preview and the
// three glyph buttons holding the new picture (and, in a second column, drawn),
// beside the floor of one plain read of the same file into a fresh buffer (the
// work a pick must do once), and, for comparison, the earlier floor of four
// such reads (one per target). Then the memory that picking the large file
// adds, against its one decoded copy and the drawing pictures of the buttons.
//
//   bench_picking [runs]      (runs offscreen; writes its files to $TMPDIR)
//   bench_picking quick       (one run with an 800 x 800 file, for the test suite)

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
#include <QGroupBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A bottom-up bitmap of `bits` per pixel (8 with a grey table, or 24) whose
// pixels change along each row, written row by row: the large one held whole
// would raise the peak that the memory figures read.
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

// The file read `copies` times in 64 KiB chunks, each time into a fresh buffer.
double plainReads(const QString& path, int copies)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray name = QFile::encodeName(path);
    for (int copy = 0; copy < copies; ++copy) {
        const int fd = ::open(name.constData(), O_RDONLY);
        const off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        std::unique_ptr<char[]> buffer(new char[std::size_t(size)]);
        for (off_t done = 0; done < size;) {
            const ssize_t n = ::read(fd, buffer.get() + done, std::min<off_t>(65536, size - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
        ::close(fd);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct PickTimes {
    double loaded;
    double drawn;
};

// The command the file list's click runs, timed, then the preview and the
// buttons painted.
PickTimes pick(TForm1& form)
{
    QElapsedTimer timer;
    timer.start();
    form.FileListBox1Click(form.FileListBox1);
    const double loaded = double(timer.nsecsElapsed()) / 1e6;
    form.Panel1->repaint();
    form.GroupBox1->repaint();
    return {loaded, double(timer.nsecsElapsed()) / 1e6};
}

int picturesMade(const TForm1& form)
{
    return form.SpeedButton1->picturesMade() + form.SpeedButton2->picturesMade() +
           form.SpeedButton3->picturesMade();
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OlvirtaApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
    const int runs = quick ? 1 : argc > 1 ? std::atoi(argv[1]) : 7;
    const int side = quick ? 800 : 8000;
    const std::string largeLabel = "rgb24 " + std::to_string(side) + "x" + std::to_string(side);

    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("olvirta-bench-pick-XXXXXX")));
    const QString glyph = folder.filePath(QStringLiteral("glyph.bmp"));
    const QString large = folder.filePath(QStringLiteral("large.bmp"));
    writeBitmap(glyph, 64, 16, 8);
    writeBitmap(large, side, side, 24);

    QDir::setCurrent(folder.path());
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    const long baseline = statusKiB("VmRSS:");

    int picturesOfLastPick = 0;
    std::printf("%-16s %12s %12s %12s %10s %10s %14s %10s %10s\n", "file", "loaded ms", "drawn ms",
                "floor ms", "loaded/fl", "drawn/fl", "4 reads ms", "loaded/4r", "drawn/4r");
    for (const auto& [label, path, name, repeat] :
         {std::tuple{"glyph 64x16", glyph, QStringLiteral("glyph.bmp"), 2000},
          std::tuple{largeLabel.c_str(), large, QStringLiteral("large.bmp"), 1}}) {
        select(form, name);
        std::vector<double> loaded, drawn, floor, fourReads;
        // The contestants take turns run by run, each running its `repeat`
        // rounds in a block, so that none works in the caches another left.
        for (int run = 0; run < runs; ++run) {
            double l = 0, d = 0, f = 0, f4 = 0;
            for (int i = 0; i < repeat; ++i) {
                const int picturesBefore = picturesMade(form);
                const PickTimes t = pick(form);
                picturesOfLastPick = picturesMade(form) - picturesBefore;
                l += t.loaded;
                d += t.drawn;
            }
            for (int i = 0; i < repeat; ++i) {
                f += plainReads(path, 1);
            }
            for (int i = 0; i < repeat; ++i) {
                f4 += plainReads(path, 4);
            }
            loaded.push_back(l / repeat);
            drawn.push_back(d / repeat);
            floor.push_back(f / repeat);
            fourReads.push_back(f4 / repeat);
        }
        const double fl = median(floor);
        const double f4 = median(fourReads);
        std::printf("%-16s %12.4f %12.4f %12.4f %9.2fx %9.2fx %14.4f %9.2fx %9.2fx\n", label,
                    median(loaded), median(drawn), fl, median(loaded) / fl, median(drawn) / fl, f4,
                    median(loaded) / f4, median(drawn) / f4);
    }

    // What the buttons draw with: the drawable pixels of the pictures the last
    // pick made, only the parts of them that can show on the buttons.
    const QImage& strip = form.SpeedButton1->Glyph().image();
    const double pictureBytes =
        double(form.SpeedButton1->pictureBytes() + form.SpeedButton2->pictureBytes() +
               form.SpeedButton3->pictureBytes());
    const double picturesMiB = pictureBytes / (1024.0 * 1024.0);
    const double fileMiB = double(QFile(large).size()) / (1024.0 * 1024.0);
    const double peakMiB = double(statusKiB("VmHWM:") - baseline) / 1024.0;
    const double nowMiB = double(statusKiB("VmRSS:") - baseline) / 1024.0;
    std::printf("\nlarge file %.0f MiB: one decoded copy %.0f MiB; %d drawing pictures %.1f KiB "
                "(%.5f copies)\n",
                fileMiB, double(strip.sizeInBytes()) / (1024.0 * 1024.0), picturesOfLastPick,
                pictureBytes / 1024.0, picturesMiB / fileMiB);
    std::printf("memory added by picking it: peak %.0f MiB (%.2f copies), held %.0f MiB "
                "(%.2f copies)\n",
                peakMiB, peakMiB / fileMiB, nowMiB, nowMiB / fileMiB);
    return 0;
}
