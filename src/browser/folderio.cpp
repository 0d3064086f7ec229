// SPDX-License-Identifier: MIT
#include "browser/folderio.h"

#include "platform/boundedcall.h"
#include "platform/ioerrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FolderCheck& currentCheck()
{
    static FolderCheck check = systemFolderCheck;
    return check;
}

bool isHidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Wildcard match over UTF-8: "*" and "?" work on whole characters, ASCII
// letters match without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            ++n;
            while (n < name.size() && isContinuationByte(name[n])) {
                ++n;
            }
        } else if (p < pattern.size() && asciiLower(pattern[p]) == asciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Let the last "*" swallow one more character and try again.
            p = starPattern;
            ++starName;
            while (starName < name.size() && isContinuationByte(name[starName])) {
                ++starName;
            }
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The kind of a directory entry; links, and file systems that do not report
// kinds, need a stat of their own.
mode_t entryKind(int folderFd, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_REG:
        return S_IFREG;
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat info;
        if (fstatat(folderFd, entry->d_name, &info, 0) != 0) {
            return 0;
        }
        return info.st_mode & S_IFMT;
    }
    default:
        return 0;
    }
}

// Reports progress every so many entries, so that a large folder on a slow
// but answering volume is read to its end.
constexpr size_t kEntriesPerTick = 256;

template <typename OnEntry>
void forEachEntry(const QByteArray& folder, CallProgress& progress, OnEntry&& onEntry)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir) {
        return;
    }
    const int fd = dirfd(dir.get());
    size_t entries = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!isHidden(name)) { // also skips "." and ".."
            onEntry(fd, entry, name);
        }
        if (++entries % kEntriesPerTick == 0) {
            progress.tick();
        }
    }
}

// What checking and resolving a folder found: an error number, or the path.
struct EnteredFolder {
    int error = 0;
    QByteArray resolved;
};

EnteredFolder checkAndResolve(const QByteArray& path, const FolderCheck& check)
{
    if (const int error = check(path); error != 0) {
        return {error, {}};
    }
    const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.constData(), nullptr),
                                                          std::free);
    if (!resolved) {
        return {errno, {}};
    }
    return {0, QByteArray(resolved.get())};
}

// Lists what `wanted` asks of `folder`, each entry's kind asked at most once.
void readEntries(const QByteArray& folder, const FolderWanted& wanted, CallProgress& progress,
                 FolderSnapshot& snapshot)
{
    if (!wanted.subfolders && !wanted.files) {
        return; // only entered: the folder is not read at all
    }
    forEachEntry(folder, progress, [&](int fd, const dirent* entry, std::string_view name) {
        // The name test first: it is cheap and rules out most files before
        // any stat.
        const bool fileWanted = wanted.files && wanted.files->matches(name);
        if (!fileWanted && !wanted.subfolders) {
            return;
        }
        const mode_t kind = entryKind(fd, entry);
        if (kind == S_IFDIR && wanted.subfolders) {
            snapshot.subfolders.add(name);
        } else if (kind == S_IFREG && fileWanted) {
            snapshot.files.add(name);
        }
    });
}

// A folder entered and read in one call: an error number, or what was read.
struct ReadFolder {
    int error = 0;
    FolderSnapshot snapshot;
};

// The folder the program last made current in time, held open so that a
// change that came too late can be undone without looking a path up again.
// Until the first change it is the folder the process started in.
struct SettledFolder {
    std::mutex mutex;
    int fd = -1;
    bool started = false;
};

SettledFolder& settledFolder()
{
    // Never destroyed: a late change may still end while the program does.
    static SettledFolder* const settled = new SettledFolder;
    return *settled;
}

void makeCurrent(int folder)
{
    if (folder >= 0 && fchdir(folder) != 0) {
        // Gone or no longer searchable: the current folder stays where it is.
    }
}

// Changes into `folder`, on a worker under the deadline. A change that comes
// after its waiter gave up is undone. Changes run side by side, one perhaps
// stuck while the next goes through, so each ends by making the folder
// settled last current again: whichever lands last, that one is current.
int changeInto(const QByteArray& folder, CallProgress& progress)
{
    // The look-up may stall on the volume; it changes nothing.
    int fd = open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    SettledFolder& settled = settledFolder();
    {
        std::lock_guard lock(settled.mutex);
        if (!settled.started) {
            settled.started = true;
            settled.fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    if (progress.isAbandoned()) {
        close(fd);
        return ETIMEDOUT;
    }
    // This may stall too: entering a folder asks its volume for leave.
    if (fchdir(fd) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    const bool inTime = progress.settleInTime();
    std::lock_guard lock(settled.mutex);
    if (inTime) {
        std::swap(settled.fd, fd);
    }
    if (fd >= 0) {
        close(fd);
    }
    makeCurrent(settled.fd);
    return 0;
}

} // namespace

int systemFolderCheck(const QByteArray& path)
{
    struct stat info;
    if (path.isEmpty() || stat(path.constData(), &info) != 0) {
        return path.isEmpty() ? ENOENT : errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    if (faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return 0;
}

FolderCheck setFolderCheck(FolderCheck check)
{
    FolderCheck previous = std::move(currentCheck());
    currentCheck() = check ? std::move(check) : FolderCheck(systemFolderCheck);
    return previous;
}

QByteArray enterFolder(const QByteArray& folder)
{
    return readFolder(folder, FolderWanted()).folder;
}

FolderSnapshot readFolder(const QByteArray& folder, const FolderWanted& wanted)
{
    std::optional<ReadFolder> read = callWithDeadline(
        folder, [path = folder, check = currentCheck(), wanted](CallProgress& progress) {
            ReadFolder result;
            EnteredFolder entered = checkAndResolve(path, check);
            result.error = entered.error;
            if (entered.error == 0) {
                result.snapshot.folder = std::move(entered.resolved);
                readEntries(result.snapshot.folder, wanted, progress, result.snapshot);
            }
            return result;
        });
    if (!read) {
        throw volumeNotReady();
    }
    if (read->error != 0) {
        throw inOutError(read->error);
    }
    return std::move(read->snapshot);
}

std::optional<FolderSnapshot> listFolder(const QByteArray& folder, const FolderWanted& wanted)
{
    return callWithDeadline(folder, [folder, wanted](CallProgress& progress) {
        FolderSnapshot snapshot;
        snapshot.folder = folder;
        readEntries(folder, wanted, progress, snapshot);
        return snapshot;
    });
}

bool folderIsGone(const QByteArray& folder)
{
    const std::optional<int> error = callWithDeadline(folder, [folder](CallProgress&) {
        struct stat info;
        if (stat(folder.constData(), &info) != 0) {
            return errno;
        }
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    });
    if (!error) {
        throw volumeNotReady();
    }
    return *error == ENOENT || *error == ENOTDIR;
}

void changeWorkingFolder(const QByteArray& folder)
{
    callWithDeadline(folder,
                     [folder](CallProgress& progress) { return changeInto(folder, progress); });
}

QByteArray joinPath(const QByteArray& folder, QByteArrayView name)
{
    QByteArray joined = folder;
    if (!joined.endsWith('/')) {
        joined += '/';
    }
    joined += name;
    return joined;
}

NameMask::NameMask(const QString& mask)
{
    for (const QString& pattern : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == QLatin1String("*") || trimmed == QLatin1String("*.*")) {
            m_matchesAll = true;
        } else if (!trimmed.isEmpty()) {
            const bool suffixOnly =
                trimmed.startsWith(u'*') && trimmed.count(u'*') == 1 && !trimmed.contains(u'?');
            m_patterns.append({trimmed.toUtf8(), suffixOnly});
        }
    }
}

bool NameMask::matches(std::string_view name) const
{
    if (m_matchesAll) {
        return true;
    }
    for (const Pattern& pattern : m_patterns) {
        const std::string_view text(pattern.text.constData(), pattern.text.size());
        if (pattern.suffixOnly) {
            const std::string_view suffix = text.substr(1);
            if (name.size() >= suffix.size() &&
                std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                           [](char a, char b) { return asciiLower(a) == asciiLower(b); })) {
                return true;
            }
        } else if (wildcardMatch(text, name)) {
            return true;
        }
    }
    return false;
}

void ListedNames::add(std::string_view name)
{
    m_entries.push_back(
        {static_cast<uint32_t>(m_bytes.size()), static_cast<uint32_t>(name.size())});
    m_bytes.append(name);
}

std::string_view ListedNames::at(size_t index) const
{
    const Entry& entry = m_entries[index];
    return std::string_view(m_bytes).substr(entry.offset, entry.length);
}

std::optional<ListedNames> listPlainFiles(const QByteArray& folder, const NameMask& mask)
{
    std::optional<FolderSnapshot> read = listFolder(folder, {false, mask});
    return read ? std::optional<ListedNames>(std::move(read->files)) : std::nullopt;
}

std::optional<ListedNames> listSubfolders(const QByteArray& folder)
{
    std::optional<FolderSnapshot> read = listFolder(folder, {true, std::nullopt});
    return read ? std::optional<ListedNames>(std::move(read->subfolders)) : std::nullopt;
}
