// SPDX-License-Identifier: MIT
// bmp2png IN.bmp OUT.png: reads a bitmap as the program reads a picked file
// (the same reader on the open file, the same cap, the same messages) and
// writes it as PNG, or says on standard error why the reader refuses it.

#include "graphics/bitmapreader.h"
#include "platform/exceptions.h"

#include <QFile>
#include <cstdio>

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
    BitmapFile file;
    try {
        // The path goes to the reader as bytes, as the file list hands it over.
        file = readBitmapFile(QByteArray(argv[1]));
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
