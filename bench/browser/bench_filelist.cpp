// SPDX-License-Identifier: MIT
// Reads folders of 20 000 and 100 000 entries (half of them .bmp in mixed case)
// into the file list and sets the time beside the floor: readdir, the same
// filter, a sort key per name from the C library's collation (strxfrm) under
// the same locale, and a sort of the keys, in the same run. The old floor, a
// sort by code points without case (strcasecmp), is printed beside it, so the
// cost of collation shows. The folders are made once under the given folder
// (default: the system's temporary folder) and kept for later runs. Other
// sizes may follow the folder (the test suite runs one small folder).
// Before the timed runs, the memory the list takes for each folder is printed:
// what stays resident once it shows the folder, and the peak while it reads.
//
//   LC_ALL=en_US.UTF-8 bench_filelist [folder [entries...]]

#include "benchstats.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int kRuns = 15;

// Names as cameras and people write them: mixed case, mixed extensions.
QString entryName(int i)
{
    static const char* const stems[] = {"IMG_", "img", "Photo", "scan", "Logo_", "DSC"};
    static const char* const pictures[] = {".bmp", ".BMP", ".Bmp", ".bMp"};
    static const char* const others[] = {".txt", ".png", ".JPG", ".bmp.txt"};
    const QString stem =
        QString::fromLatin1(stems[(i * 7) % 6]) + QString::number(i * 7919 % 1000003);
    return stem + QString::fromLatin1(i % 2 == 0 ? pictures[(i / 2) % 4] : others[(i / 2) % 4]);
}

bool makeFolder(const QString& folder, int entries)
{
    const QString done = folder + QStringLiteral("/.complete");
    if (QFile::exists(done)) {
        return true;
    }
    std::fprintf(stderr, "making %d entries in %s ...\n", entries, qPrintable(folder));
    QDir().mkpath(folder);
    for (int i = 0; i < entries; ++i) {
        QFile file(folder + u'/' + entryName(i));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly);
}

std::vector<std::string> readBitmapNames(const QByteArray& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.constData());
    while (const dirent* entry = readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (entry->d_name[0] != '.' && entry->d_type == DT_REG && length >= 4 &&
            strcasecmp(entry->d_name + length - 4, ".bmp") == 0) {
            names.emplace_back(entry->d_name, length);
        }
    }
    closedir(dir);
    return names;
}

// The floor: what any reading of the folder into the locale's order has to
// do, with the C library.
size_t floorRead(const QByteArray& folder)
{
    struct Keyed {
        std::string key;
        const std::string* name;
    };
    const std::vector<std::string> names = readBitmapNames(folder);
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const std::string& name : names) {
        std::string key(std::strxfrm(nullptr, name.c_str(), 0) + 1, '\0');
        key.resize(std::strxfrm(key.data(), name.c_str(), key.size()));
        keyed.push_back({std::move(key), &name});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (const int c = a.key.compare(b.key); c != 0) {
            return c < 0;
        }
        return *a.name < *b.name;
    });
    return keyed.size();
}

// The floor before names were collated: code points without case.
size_t codePointFloorRead(const QByteArray& folder)
{
    std::vector<std::string> names = readBitmapNames(folder);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names.size();
}

size_t qdirRead(const QString& folder)
{
    return QDir(folder)
        .entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name | QDir::IgnoreCase)
        .size();
}

// What reading a folder into the list costs in memory, in KiB: resident once
// the list shows it, and at the peak while it reads.
struct MemoryCost {
    long heldKiB = 0;
    long peakKiB = 0;
};

// The list moved from the empty folder to `folder`, from a heap given back to
// the system, with the process's peak set to where it stands.
MemoryCost memoryOfReading(TFileListBox& list, const QByteArray& empty, const QByteArray& folder)
{
    list.setDirectory(empty);
    list.doItemsLayout();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const long before = statusKiB("VmRSS:");
    list.setDirectory(folder);
    list.doItemsLayout();
    return {statusKiB("VmRSS:") - before, statusKiB("VmHWM:") - before};
}

template <typename Run>
double timeMs(Run&& run, size_t* count)
{
    QElapsedTimer timer;
    timer.start();
    *count = run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    registerFontSubstitutes();
    const QString base = (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath()) +
                         QStringLiteral("/olvirta-bench-browser");
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sizes.empty()) {
        sizes = {20000, 100000};
    }
    const QString empty = base + QStringLiteral("/empty");
    QDir().mkpath(empty);

    TFileListBox list;
    list.setFont(formFont());
    list.setMask(QStringLiteral("*.bmp"));
    list.setGeometry(0, 0, 180, 247);
    list.setDirectory(QFile::encodeName(empty));
    list.show();

    std::printf("collation: %s (LC_COLLATE %s)\n", qPrintable(QLocale().collation().name()),
                std::setlocale(LC_COLLATE, nullptr));
    for (const int entries : sizes) {
        if (!makeFolder(base + QStringLiteral("/entries_%1").arg(entries), entries)) {
            std::fprintf(stderr, "cannot make the folder of %d entries\n", entries);
            return 1;
        }
    }
    // Once before measuring, so that what the first reading sets up for good
    // (the collator's data, the view's own structures) is not counted.
    list.setDirectory(QFile::encodeName(base + QStringLiteral("/entries_%1").arg(sizes.front())));
    std::printf("%-16s %7s %12s %12s\n", "folder", "bmp", "held MiB", "peak MiB");
    for (const int entries : sizes) {
        const QByteArray encoded =
            QFile::encodeName(base + QStringLiteral("/entries_%1").arg(entries));
        const MemoryCost cost = memoryOfReading(list, QFile::encodeName(empty), encoded);
        std::printf("%-16s %7zu %12.2f %12.2f\n",
                    qPrintable(QStringLiteral("entries_%1").arg(entries)), list.Items().size(),
                    double(cost.heldKiB) / 1024, double(cost.peakKiB) / 1024);
    }

    std::printf("%-16s %7s %9s %9s %10s %11s %20s\n", "folder", "bmp", "floor ms", "list ms",
                "QDir ms", "list/floor", "code-point floor ms");
    for (const int entries : sizes) {
        const QString folder = base + QStringLiteral("/entries_%1").arg(entries);
        const QByteArray encoded = QFile::encodeName(folder);
        size_t floorCount = 0;
        size_t listCount = 0;
        size_t qdirCount = 0;
        size_t codePointCount = 0;
        floorRead(encoded); // warm the system's caches for every contestant
        // The contestants take turns, so that a load on the machine from
        // elsewhere falls on all of them alike.
        std::vector<double> floorTimes;
        std::vector<double> listTimes;
        std::vector<double> qdirTimes;
        std::vector<double> codePointTimes;
        std::vector<double> ratios;
        for (int run = 0; run < kRuns; ++run) {
            floorTimes.push_back(timeMs([&] { return floorRead(encoded); }, &floorCount));
            list.setDirectory(QFile::encodeName(empty));
            listTimes.push_back(timeMs(
                [&] {
                    list.setDirectory(encoded);
                    list.doItemsLayout(); // the view takes in the new rows
                    return list.Items().size();
                },
                &listCount));
            qdirTimes.push_back(timeMs([&] { return qdirRead(folder); }, &qdirCount));
            codePointTimes.push_back(
                timeMs([&] { return codePointFloorRead(encoded); }, &codePointCount));
            ratios.push_back(listTimes.back() / floorTimes.back());
        }
        const double floorMs = median(floorTimes);
        const double listMs = median(listTimes);
        const double qdirMs = median(qdirTimes);
        if (floorCount != listCount || floorCount != qdirCount || floorCount != codePointCount) {
            std::fprintf(stderr, "counts differ: floor %zu, list %zu, QDir %zu\n", floorCount,
                         listCount, qdirCount);
            return 1;
        }
        std::printf("%-16s %7zu %9.1f %9.1f %10.1f %10.2fx %20.1f\n",
                    qPrintable(QStringLiteral("entries_%1").arg(entries)), listCount, floorMs,
                    listMs, qdirMs, median(ratios), median(codePointTimes));
    }
    return 0;
}
