#include "graphics/bitmap.h"

#include "platform/exceptions.h"

void Bitmap::LoadFromFile(const QString& /*path*/)
{
    // The bitmap reader is not written yet.
    throw Exception("Bitmap image is not valid");
}

void Bitmap::setImage(QImage image, int bitsPerPixel)
{
    m_image = std::move(image);
    m_bitsPerPixel = m_image.isNull() ? 0 : bitsPerPixel;
    if (m_changed) {
        m_changed();
    }
}
