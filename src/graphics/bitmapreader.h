// SPDX-License-Identifier: MIT
#pragma once

// The bitmap reader as the program uses it: a bitmap file in, a QImage with
// exactly the file's colours out, or an exception with the message the user
// reads.

#include "graphics/bmpdecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

struct BitmapFile {
    QImage image;         // null for a zero-length file
    int bitsPerPixel = 0; // as the file stores them; 0 for a zero-length file
};

// Reads the bitmap file at `path`, its full path as the system stores it (bytes,
// in whatever encoding the name was written). Throws an `Exception` with
// "Cannot open file <path>", "Stream read error", "Bitmap image is not valid" or
// "Out of memory".
BitmapFile readBitmapFile(const QByteArray& path);

// The same from a bitmap file's bytes in memory.
BitmapFile readBitmapBytes(QByteArrayView bytes);

// Hands the decoded pixels over to a QImage, without copying them.
QImage toQImage(bmp::Image&& image);
