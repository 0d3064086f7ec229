// SPDX-License-Identifier: MIT
#include "graphics/bitmapreader.h"

#include "platform/boundedcall.h"
#include "platform/exceptions.h"

#include <QFile>
#include <QList>

#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

QImage::Format qtFormat(bmp::PixelFormat format)
{
    switch (format) {
    case bmp::PixelFormat::Mono:
        return QImage::Format_Mono;
    case bmp::PixelFormat::Indexed8:
        return QImage::Format_Indexed8;
    case bmp::PixelFormat::Rgb555:
        return QImage::Format_RGB555;
    case bmp::PixelFormat::Rgb565:
        return QImage::Format_RGB16;
    case bmp::PixelFormat::Bgr888:
        return QImage::Format_BGR888;
    case bmp::PixelFormat::Rgb32:
        return QImage::Format_RGB32;
    case bmp::PixelFormat::None:
        break;
    }
    return QImage::Format_Invalid;
}

[[noreturn]] void throwFor(bmp::Status status, const QByteArray& path)
{
    switch (status) {
    case bmp::Status::CannotOpen:
        // The name is decoded for the message only; bytes that are no text in
        // the locale's encoding show as replacement characters.
        throw Exception(
            QStringLiteral("Cannot open file %1").arg(QFile::decodeName(path)).toStdString());
    case bmp::Status::StreamRead:
        throw Exception("Stream read error");
    case bmp::Status::TooLarge:
    case bmp::Status::OutOfMemory:
        throw Exception("Out of memory");
    case bmp::Status::Invalid:
    case bmp::Status::Ok:
        break;
    }
    throw Exception("Bitmap image is not valid");
}

// An open file, closed when reading ends, whether or not it succeeded.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// What the open and the decoding on their own thread hand back. It frees
// itself, whoever is left holding it.
struct FileRead {
    bmp::Status status = bmp::Status::Ok;
    FileIdentity identity;
    bool isHeld = false; // the file whose pixels the caller holds: not decoded again
    bmp::Image image;
};

// Opens `path` and decodes it, unless it is the file `held` names. The file's
// identity is taken (one more system call, a fifth of a small file's read)
// only when `identify` says that a shared decode will use it. Runs under a
// deadline: every read tells `progress`, so that a file read steadily, however
// large, is never taken for a stalled one. The open may block on a volume that
// does not answer; the deadline ends the wait. It is non-blocking so that a
// pipe put under a picture's name is refused at once (it cannot be read as a
// file) instead of keeping a thread waiting for a writer.
FileRead openAndDecode(const QByteArray& path, bool identify,
                       const std::optional<FileIdentity>& held, CallProgress& progress)
{
    FileRead read;
    const OpenFile file(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) {
        read.status = bmp::Status::CannotOpen;
        return read;
    }
    if (identify) {
        struct stat info {};
        if (::fstat(file.fd(), &info) != 0) {
            read.status = bmp::Status::CannotOpen;
            return read;
        }
        read.identity = FileIdentity::of(info);
        if (held == read.identity) {
            read.isHeld = true;
            return read;
        }
    }
    bmp::FileSource source(file.fd(), [&progress] { progress.tick(); });
    read.status = bmp::decode(source, read.image);
    return read;
}

BitmapFile toBitmapFile(bmp::Image&& image)
{
    const int bitsPerPixel = image.bitsPerPixel;
    try {
        return {toQImage(std::move(image)), bitsPerPixel};
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory");
    }
}

} // namespace

QImage toQImage(bmp::Image&& image)
{
    if (image.isEmpty()) {
        return QImage();
    }
    // From here on the QImage frees the pixels, or `release` does when no
    // QImage can be made.
    std::uint8_t* pixels = image.pixels.data();
    const bmp::PixelBuffer::Handover handover = image.pixels.handOver();
    QImage result;
    try {
        result = QImage(pixels, image.width, image.height, qsizetype(image.stride),
                        qtFormat(image.format), handover.release, handover.info);
    } catch (...) {
        handover.release(handover.info);
        throw;
    }
    if (result.isNull()) {
        handover.release(handover.info);
        throw Exception("Out of memory");
    }
    if (image.colourCount > 0) {
        result.setColorTable(
            QList<QRgb>(image.colours.begin(), image.colours.begin() + image.colourCount));
    }
    return result;
}

FileIdentity FileIdentity::of(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

// The same device and inode is the same file, not another one put under its
// name. Every write, truncation or change of its attributes sets the change
// time, and writing sets the modification time, so equal times and size mean
// nothing was done to it in between. What the check cannot see is a rewrite
// within one tick of the file system's clock (coarse: a few milliseconds, on
// some file systems seconds) that keeps the size.
const BitmapFile* SharedDecode::pixelsOf(const FileIdentity& identity) const
{
    return m_identity == identity ? &m_file : nullptr;
}

void SharedDecode::hold(const FileIdentity& identity, const BitmapFile& file)
{
    m_identity = identity;
    m_file = file;
}

BitmapFile readBitmapFile(const QByteArray& path, SharedDecode* shared)
{
    const bool identify = shared != nullptr;
    const std::optional<FileIdentity> held =
        identify ? shared->identity() : std::optional<FileIdentity>();
    std::optional<FileRead> read =
        callWithDeadline(path, [path, identify, held](CallProgress& progress) {
            return openAndDecode(path, identify, held, progress);
        });
    if (!read) {
        // The volume did not answer in time: as if the file could not be opened.
        throwFor(bmp::Status::CannotOpen, path);
    }
    if (read->status != bmp::Status::Ok) {
        throwFor(read->status, path);
    }
    if (read->isHeld) {
        return *shared->pixelsOf(read->identity);
    }
    BitmapFile bitmap = toBitmapFile(std::move(read->image));
    if (shared != nullptr) {
        shared->hold(read->identity, bitmap);
    }
    return bitmap;
}
