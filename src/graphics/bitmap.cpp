// SPDX-License-Identifier: MIT
#include "graphics/bitmap.h"

#include "graphics/bitmapreader.h"

// Reads a file in full before setImage() touches a member, then calls the handler once all of them
// are new.
void Bitmap::LoadFromFile(const QByteArray& path, SharedDecode* shared)
{
    BitmapFile file = readBitmapFile(path, shared);
    setImage(std::move(file.image), file.bitsPerPixel, path);
}

void Bitmap::setImage(QImage image, int bitsPerPixel, QByteArray fileName)
{
    m_image = std::move(image);
    // A null image has depth 0, whatever the caller passed.
    m_bitsPerPixel = m_image.isNull() ? 0 : bitsPerPixel;
    m_fileName = std::move(fileName);
    if (m_changed) {
        m_changed();
    }
}
