// SPDX-License-Identifier: MIT
// The memory of reading a large folder into the file list. This program
// counts every byte the process has from the allocator, by standing in for
// malloc and its kin, so that the peak of a reading can be set beside what the
// list keeps afterwards, exactly, whatever the allocator keeps or gives back.

#include "browserfixture.h"
#include "testapp.h"

#include "browser/tfilelistbox.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <malloc.h>
#include <memory>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long long> g_inUse{0}; // bytes the process holds from the allocator
std::atomic<long long> g_peak{0};  // the most it held since the last reset

void taken(void* pointer)
{
    if (pointer == nullptr) {
        return;
    }
    const long long now = g_inUse += static_cast<long long>(malloc_usable_size(pointer));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void givenBack(void* pointer)
{
    if (pointer != nullptr) {
        g_inUse -= static_cast<long long>(malloc_usable_size(pointer));
    }
}

void* alignedTaken(size_t alignment, size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    taken(pointer);
    return pointer;
}

} // namespace

// The allocator's entry points, for the whole process: each hands the call
// on to the C library's own and counts what it hands out or takes back.
extern "C" {
void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    taken(pointer);
    return pointer;
}

void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    taken(pointer);
    return pointer;
}

void* realloc(void* pointer, size_t size)
{
    const long long before =
        pointer != nullptr ? static_cast<long long>(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved != nullptr || size == 0) { // otherwise the old block stays as it was
        g_inUse -= before;
        taken(moved);
    }
    return moved;
}

void free(void* pointer)
{
    givenBack(pointer);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size)
{
    return alignedTaken(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return alignedTaken(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* pointer = alignedTaken(alignment, size);
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}

void* valloc(size_t size)
{
    return alignedTaken(size_t(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return alignedTaken(page, (size + page - 1) / page * page);
}
}

namespace {

constexpr int kEntries = 30000;

// A folder of `count` pictures whose names mix case and digits as cameras
// write them, made once in the build tree and kept for later runs.
bool makeLargeFolder(const QString& folder, int count)
{
    const QString done = folder + QStringLiteral("/.complete");
    if (QFile::exists(done)) {
        return true;
    }
    static const char* const stems[] = {"IMG_", "img", "Photo", "scan", "Logo_", "DSC"};
    static const char* const endings[] = {".bmp", ".BMP", ".Bmp", ".bMp"};
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + u'/' + QString::fromLatin1(stems[i % 6]) +
                   QString::number(i * 7919 % 1000003) + QString::fromLatin1(endings[i % 4]));
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    return QFile(done).open(QIODevice::WriteOnly);
}

} // namespace

class TestLargeFolder : public QObject {
    Q_OBJECT
private slots:
    // Reading a large folder takes, at its peak, little more memory than the
    // list keeps once it shows the folder: the names are put in order without
    // holding a second set of their texts or an allocation per sort key.
    void sortedInLittleMoreThanTheListKeeps()
    {
        const QString folder = QCoreApplication::applicationDirPath() +
                               QStringLiteral("/large-folder-%1").arg(kEntries);
        QVERIFY(makeLargeFolder(folder, kEntries));
        FolderTree tree({"empty/"});
        const auto start = currentFolderFor(tree.path("empty"));
        TFileListBox list;
        list.setFont(formFont());
        list.setMask(QStringLiteral("*.bmp"));
        list.setGeometry(0, 0, 180, 247);
        list.show();
        // Read and laid out once, for what the first reading sets up for good:
        // the list's font among it, whose engine Qt loads from fontconfig at
        // the first row measured. What that takes depends on the machine's
        // fonts and fontconfig's caches, not on the names.
        list.setDirectory(pathBytes(folder));
        list.doItemsLayout();
        list.setDirectory(pathBytes(tree.path("empty")));
        list.doItemsLayout();

        const long long before = g_inUse.load();
        g_peak = before;
        list.setDirectory(pathBytes(folder));
        list.doItemsLayout();
        const long long kept = g_inUse.load() - before;
        const long long peak = g_peak.load() - before;

        QCOMPARE(int(list.Items().size()), kEntries);
        const QString figures = QStringLiteral("%1 names: %2 KiB kept, %3 KiB at the peak (%4x)")
                                    .arg(kEntries)
                                    .arg(kept / 1024)
                                    .arg(peak / 1024)
                                    .arg(double(peak) / double(kept), 0, 'f', 2);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(kept > 0 && peak * 5 <= kept * 6, qPrintable(figures));
    }
};

OLVIRTA_TEST_MAIN(TestLargeFolder)
#include "tst_largefolder.moc"
