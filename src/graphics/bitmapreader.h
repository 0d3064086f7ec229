// SPDX-License-Identifier: MIT
#pragma once

// The bitmap reader as the program uses it: a bitmap file in, a QImage with
// exactly the file's colours out, or an exception with the message the user
// reads.

#include "graphics/bmpdecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

#include <sys/stat.h>

struct BitmapFile {
    QImage image;         // null for a zero-length file
    int bitsPerPixel = 0; // as the file stores them; 0 for a zero-length file
};

// Which file an open descriptor reads, and in which state.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat& info);
    bool operator==(const FileIdentity& other) const;
};

// What one read hands to the next within one pick of a file: the file it
// decoded, as it was when opened, and the pixels. A later read that opens that
// very file, unchanged, takes these pixels (shared, not copied) instead of
// decoding the file again.
class SharedDecode {
public:
    // The file whose pixels are held, if any.
    const std::optional<FileIdentity>& identity() const { return m_identity; }
    // The pixels of the file `identity` names, when they are held.
    const BitmapFile* pixelsOf(const FileIdentity& identity) const;
    void hold(const FileIdentity& identity, const BitmapFile& file);

private:
    std::optional<FileIdentity> m_identity;
    BitmapFile m_file;
};

// Reads the bitmap file at `path`, its full path as the system stores it (bytes,
// in whatever encoding the name was written). Throws an `Exception` with
// "Cannot open file <path>", "Stream read error", "Bitmap image is not valid" or
// "Out of memory". With `shared`, the file is still opened, but decoded only
// when it is not the file `shared` holds; what is decoded is held there. The
// open and the reads run on a thread of their own: when they stall for
// kVolumeDeadline, the read fails as a file that cannot be opened.
BitmapFile readBitmapFile(const QByteArray& path, SharedDecode* shared = nullptr);

// Hands the decoded pixels over to a QImage, without copying them.
QImage toQImage(bmp::Image&& image);
