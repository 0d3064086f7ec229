#include "browser/folderio.h"

#include "platform/ioerrors.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

template <typename OnEntry>
void forEachEntry(const QString& folder, OnEntry&& onEntry)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()),
                                                  closedir);
    if (!dir) {
        return;
    }
    const int fd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!isHidden(name)) { // also skips "." and ".."
            onEntry(fd, entry, name);
        }
    }
}

} // namespace

int systemFolderCheck(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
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

QString enterFolder(const QString& folder)
{
    if (const int error = currentCheck()(folder); error != 0) {
        throw inOutError(error);
    }
    char* resolved = realpath(QFile::encodeName(folder).constData(), nullptr);
    if (resolved == nullptr) {
        throw inOutError(errno);
    }
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

NameMask::NameMask(const QString& mask)
{
    for (const QString& pattern : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed == QLatin1String("*") || trimmed == QLatin1String("*.*")) {
            m_matchesAll = true;
        } else if (!trimmed.isEmpty()) {
            m_patterns.append(trimmed.toUtf8());
        }
    }
}

bool NameMask::matches(std::string_view name) const
{
    if (m_matchesAll) {
        return true;
    }
    for (const QByteArray& pattern : m_patterns) {
        if (wildcardMatch(std::string_view(pattern.constData(), pattern.size()), name)) {
            return true;
        }
    }
    return false;
}

void listPlainFiles(const QString& folder, const NameMask& mask,
                    const std::function<void(std::string_view name)>& onName)
{
    forEachEntry(folder, [&](int fd, const dirent* entry, std::string_view name) {
        // The name test first: it is cheap and rules out most entries before
        // any stat.
        if (mask.matches(name) && entryKind(fd, entry) == S_IFREG) {
            onName(name);
        }
    });
}

std::vector<QString> listSubfolders(const QString& folder)
{
    std::vector<QString> names;
    forEachEntry(folder, [&](int fd, const dirent* entry, std::string_view name) {
        if (entryKind(fd, entry) == S_IFDIR) {
            names.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        }
    });
    return names;
}
