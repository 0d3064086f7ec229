// SPDX-License-Identifier: MIT
// bmp2png IN.bmp OUT.png: reads a bitmap with the program's own reader and
// writes it as PNG, or says on standard error why the reader refuses it.

#include "graphics/bitmapreader.h"
#include "platform/exceptions.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole of a plain file, read into memory and decoded from there; nothing
// when it cannot be opened or read.
std::optional<QByteArray> readWholeFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += got;
        }
        bytes.truncate(done); // a file that shrank while being read ends there
    }
    ::close(fd);
    return ok ? std::optional(bytes) : std::nullopt;
}

} // namespace

namespace {

// The image as the PNG encoder takes it. A 1-bit PNG holds a palette of at
// most two colours, but a 1-bit bitmap's table may hold up to 256 (biClrUsed);
// such an image goes as an 8-bit palette image, which keeps every entry.
QImage encodable(const QImage& image)
{
    const bool oneBit =
        image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (oneBit && image.colorCount() > 2) {
        return image.convertToFormat(QImage::Format_Indexed8);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bmp2png IN.bmp OUT.png\n");
        return 2;
    }
    const QString out = QFile::decodeName(argv[2]);
    const std::optional<QByteArray> in = readWholeFile(argv[1]);
    if (!in) {
        std::fprintf(stderr, "Cannot open file %s\n", argv[1]);
        return 1;
    }
    BitmapFile file;
    try {
        file = readBitmapBytes(*in);
    } catch (const Exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    if (file.image.isNull()) {
        std::fprintf(stderr, "%s: the file is empty; no picture to write\n", argv[1]);
        return 1;
    }
    if (!encodable(file.image).save(out, "PNG")) {
        std::fprintf(stderr, "%s: cannot write the PNG file\n", argv[2]);
        return 1;
    }
    return 0;
}
