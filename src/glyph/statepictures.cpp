// SPDX-License-Identifier: MIT
#include "glyph/statepictures.h"

#include "platform/exceptions.h"

#include <new>

namespace {

constexpr QRgb kOpaque = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kGray = 0xff808080u;
constexpr QRgb kBlack = 0xff000000u;

QImage checked(QImage image)
{
    // QImage reports a failed allocation as a null image.
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    return image;
}

// Colours are compared as plain RGB, whatever alpha a pixel or table entry carries.
QRgb rgbAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | kOpaque;
}

void setRgb(QImage& image, int x, int y, QRgb value)
{
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = value | kOpaque;
}

// One cell of the strip as 32-bit RGB; colour-table strips give their entries' RGB.
QImage copyCell(const QImage& strip, int cell, int cellWidth)
{
    const QRect area(cell * cellWidth, 0, cellWidth, strip.height());
    const qsizetype bitOffset = qsizetype(area.x()) * strip.depth();
    if (strip.format() == QImage::Format_RGB32 || bitOffset % 8 != 0) {
        return checked(strip.copy(area).convertToFormat(QImage::Format_RGB32));
    }
    // Converted straight from the strip's rows, without an intermediate copy of
    // the cell: a large strip's cells are as large as the pictures themselves.
    QImage view(strip.constBits() + bitOffset / 8, area.width(), area.height(),
                strip.bytesPerLine(), strip.format());
    view.setColorTable(strip.colorTable());
    return checked(view.convertToFormat(QImage::Format_RGB32));
}

// The disabled picture from its own cell: white to highlight, gray to shadow,
// the strip transparent colour to face. Every pass tests the untouched cell, and
// the transparent colour is applied last, so it wins where it is white or gray.
void recolour(QImage& cell, QRgb stripTransparent, const FaceColours& colours)
{
    stripTransparent |= kOpaque;
    const int width = cell.width();
    const int height = cell.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb original = line[x] | kOpaque;
            QRgb result = original;
            if (original == kWhite) {
                result = colours.highlight;
            }
            if (original == kGray) {
                result = colours.shadow;
            }
            if (original == stripTransparent) {
                result = colours.face;
            }
            line[x] = result | kOpaque;
        }
    }
}

// The disabled picture of a one-cell strip: its ink embossed on the face, the
// highlight one pixel right of and below each ink pixel, the shadow on top at
// the pixel's own place. None of the strip's own colours survives.
QImage embossed(const QImage& strip, int bitsPerPixel, const FaceColours& colours)
{
    const QImage rgb = checked(strip.convertToFormat(QImage::Format_RGB32));
    const int width = rgb.width();
    const int height = rgb.height();
    auto isInk = [&](int x, int y) {
        const QRgb value = rgbAt(rgb, x, y);
        return bitsPerPixel == 1 ? value != kWhite : value == kBlack;
    };

    QImage picture = checked(QImage(width, height, QImage::Format_RGB32));
    picture.fill(colours.face | kOpaque);
    for (int y = 0; y + 1 < height; ++y) {
        for (int x = 0; x + 1 < width; ++x) {
            if (isInk(x, y)) {
                setRgb(picture, x + 1, y + 1, colours.highlight);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isInk(x, y)) {
                setRgb(picture, x, y, colours.shadow);
            }
        }
    }
    return picture;
}

// Every pixel of the colour of the bottom-left pixel becomes transparent. Done in
// the picture's own 32-bit pixels: an opaque pixel is already premultiplied, and
// a transparent one is 0, so no second image of the cell's size is needed.
QImage withTransparency(QImage picture)
{
    const int width = picture.width();
    const int height = picture.height();
    const QRgb key = rgbAt(picture, 0, height - 1);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb value = line[x] | kOpaque;
            line[x] = value == key ? 0 : value;
        }
    }
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

} // namespace

QRgb stripTransparentColour(const QImage& image, int bitsPerPixel)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        return 0;
    }
    if (bitsPerPixel == 1) {
        return kWhite;
    }
    return image.pixel(0, image.height() - 1) | kOpaque;
}

int cellOfState(ButtonState state, int numGlyphs)
{
    switch (state) {
    case ButtonState::Up:
        return 0;
    case ButtonState::Disabled:
        return numGlyphs >= 2 ? 1 : -1;
    case ButtonState::Pressed:
        return numGlyphs >= 3 ? 2 : 0;
    case ButtonState::HeldDown:
        return numGlyphs >= 4 ? 3 : 0;
    }
    return 0;
}

void checkStripSize(int width, int height, int numGlyphs)
{
    if (numGlyphs < 1 || width / numGlyphs < 1 || height > kMaxStripHeight) {
        throw Exception("Invalid image size");
    }
}

QImage makeStatePicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours)
{
    checkStripSize(strip.image.width(), strip.image.height(), strip.numGlyphs);
    const int cell = cellOfState(state, strip.numGlyphs);
    if (cell < 0) {
        return withTransparency(embossed(strip.image, strip.bitsPerPixel, colours));
    }
    QImage picture = copyCell(strip.image, cell, strip.image.width() / strip.numGlyphs);
    if (state == ButtonState::Disabled) {
        recolour(picture, strip.transparentColour, colours);
    }
    return withTransparency(std::move(picture));
}
