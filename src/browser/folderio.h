// SPDX-License-Identifier: MIT
#pragma once

// Folder access for the browsing controls: entering a folder, and listing its
// plain files and subfolders straight from the system (readdir), which is
// several times faster than QDir on folders with many thousands of entries.
//
// Every call here can reach a volume that does not answer (a network share
// whose server is gone), so each runs with the deadline of callWithDeadline:
// entering then fails as a drive that is not ready, and a listing says that
// it got no answer.
//
// Folders and names are bytes, as the system gives them: a name written in
// another encoding (Latin-1 on an old FAT stick) is kept and opened as it is.

#include "platform/workingfolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Tells whether `folder` may be entered: 0, or the system error number
// (errno) that refuses it.
using FolderCheck = std::function<int(const QByteArray& folder)>;

// The system's own answer: the folder exists, is a folder (links followed) and
// may be searched by this process, as changing into it would require.
int systemFolderCheck(const QByteArray& folder);

// Replaces the check that enterFolder() runs (an empty one restores the
// system's); returns the one it replaces. Lets tests refuse a folder even
// when they run with privileges that bypass file permissions.
FolderCheck setFolderCheck(FolderCheck check);

// Enters `folder`: checks it and returns it as the system resolves it (an
// absolute path, links resolved, no separator at the end but for "/").
// Throws EInOutError when the folder may not be entered, and the one of a
// drive that is not ready when its volume does not answer in time.
QByteArray enterFolder(const QByteArray& folder);

// Whether `folder` is gone: it, or a folder on its way, no longer exists or is
// no folder. Throws the failure of a drive that is not ready when its volume
// does not answer in time.
bool folderIsGone(const QByteArray& folder);

// Makes `folder` the process's current folder, so that the volume the user
// has left is no longer held busy by it. Nothing depends on the result: when
// the folder cannot be entered, or its volume does not answer in time, the
// current folder stays where it was, also once that volume answers again (the
// change then comes late and is undone, and later changes stand).
void changeWorkingFolder(const QByteArray& folder);

// `folder` and `name` joined by one "/".
QByteArray joinPath(const QByteArray& folder, QByteArrayView name);

// A list of wildcard patterns separated by ";" ("*.bmp;*.dib"). "*" matches
// any run of characters, "?" one character; letters match without regard to
// case; "*.*" matches every name.
class NameMask {
public:
    explicit NameMask(const QString& mask);
    bool matches(std::string_view name) const;

private:
    struct Pattern {
        QByteArray text; // UTF-8, as names come from the system
        bool suffixOnly; // "*" and then no wildcard: a test of the name's end
    };
    QList<Pattern> m_patterns;
    bool m_matchesAll = false;
};

// Names as the system lists them, kept in one buffer: no allocation per name,
// and a sort that moves small records only.
class ListedNames {
public:
    void add(std::string_view name);
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::string_view at(size_t index) const;

private:
    struct Entry {
        uint32_t offset;
        uint32_t length;
    };
    std::string m_bytes;
    std::vector<Entry> m_entries;
};

// What a reading of a folder takes from it: its subfolders, its plain files
// whose names match a mask, or both.
struct FolderWanted {
    bool subfolders = false;
    std::optional<NameMask> files; // none: no files
};

// A folder as one reading found it.
struct FolderSnapshot {
    QByteArray folder;      // as the system resolves it
    ListedNames subfolders; // not hidden (links to folders count), unsorted
    ListedNames files;      // regular files or links to them, not hidden, matching the mask,
                            // in the order the system lists them
};

// Enters `folder` as enterFolder() does and reads what `wanted` asks of it,
// all in one call under the deadline: one wait at most. Throws as enterFolder()
// does; a folder that may be entered but not listed gives no names.
FolderSnapshot readFolder(const QByteArray& folder, const FolderWanted& wanted);

// Reads what `wanted` asks of `folder`, taken as it is, in one call under the
// deadline. A folder that cannot be listed gives no names; nothing at all
// comes back when its volume does not answer in time.
std::optional<FolderSnapshot> listFolder(const QByteArray& folder, const FolderWanted& wanted);

// listFolder()'s files of `folder` alone.
std::optional<ListedNames> listPlainFiles(const QByteArray& folder, const NameMask& mask);

// listFolder()'s subfolders of `folder` alone.
std::optional<ListedNames> listSubfolders(const QByteArray& folder);
