// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class SharedDecode;

// A picture as read from a bitmap file: its pixels in a form ready for drawing,
// with exactly the colours of the file, and the depth at which the file stored
// them. An empty bitmap is 0 × 0 and draws nothing. The bitmap tells its holder
// whenever its image has changed.
class Bitmap {
public:
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isEmpty() const { return m_image.isNull() || width() == 0 || height() == 0; }

    // Bits per pixel as the file stored them; 0 for an empty bitmap.
    int bitsPerPixel() const { return m_bitsPerPixel; }

    // The pixels for drawing; a null image when empty. The format follows the
    // file: Mono or Indexed8 with the file's colour table (1-, 4-, 8-bit and
    // run-length files), RGB555 or RGB16 (16-bit), BGR888 (24-bit), RGB32
    // (32-bit and other bitfield layouts), always opaque.
    const QImage& image() const { return m_image; }

    // The RGB value of a pixel (for a colour table, that of its entry).
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y) | 0xff000000u; }

    // Reads `path` (bytes, as the system stores the name) with the bitmap
    // reader. A failure throws and leaves the bitmap exactly as it was. With
    // `shared`, the pixels of the file read just before are taken when the file
    // is still the same (see SharedDecode).
    void LoadFromFile(const QByteArray& path, SharedDecode* shared = nullptr);

    // The file the image was read from, as the system stores its name; empty
    // for an image that came from elsewhere.
    const QByteArray& fileName() const { return m_fileName; }

    // Replaces the image; `bitsPerPixel` is the depth it was stored with.
    void setImage(QImage image, int bitsPerPixel, QByteArray fileName = {});
    void clear() { setImage(QImage(), 0); }

    // Called after every change of the image.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    const std::function<void()>& changeHandler() const { return m_changed; }

private:
    QImage m_image;
    int m_bitsPerPixel = 0;
    QByteArray m_fileName;
    std::function<void()> m_changed;
};
