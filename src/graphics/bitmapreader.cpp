// SPDX-License-Identifier: MIT
#include "graphics/bitmapreader.h"

#include "platform/exceptions.h"

#include <QFile>
#include <QList>

#include <new>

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

BitmapFile readBitmapFile(const QByteArray& path)
{
    bmp::Image image;
    const bmp::Status status = bmp::decodeFile(path.constData(), image);
    if (status != bmp::Status::Ok) {
        throwFor(status, path);
    }
    return toBitmapFile(std::move(image));
}

BitmapFile readBitmapBytes(QByteArrayView bytes)
{
    bmp::ByteSource source(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())});
    bmp::Image image;
    const bmp::Status status = bmp::decode(source, image);
    if (status != bmp::Status::Ok) {
        throwFor(status, QByteArray());
    }
    return toBitmapFile(std::move(image));
}
