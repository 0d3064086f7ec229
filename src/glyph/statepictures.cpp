// SPDX-License-Identifier: MIT
#include "glyph/statepictures.h"

#include "platform/exceptions.h"

#include <algorithm>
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

QRect wholePicture(const PictureSource& source)
{
    return QRect(QPoint(0, 0), source.cell.size());
}

// `area` of the cell (in the picture's coordinates) as 32-bit RGB; colour-table
// strips give their entries' RGB. Only the area is copied out of the strip,
// which handles cells that do not start on a byte of a one-bit strip too.
QImage cellRgb(const PictureSource& source, const QRect& area)
{
    return checked(source.strip.copy(area.translated(source.cell.topLeft()))
                       .convertToFormat(QImage::Format_RGB32));
}

// The disabled picture from its own cell: white to highlight, gray to shadow,
// the strip transparent colour to face. Every pass tests the untouched cell, and
// the transparent colour is applied last, so it wins where it is white or gray.
void recolour(QImage& pixels, QRgb stripTransparent, const FaceColours& colours)
{
    stripTransparent |= kOpaque;
    const int width = pixels.width();
    const int height = pixels.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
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

// `part` of the disabled picture of a one-cell strip: its ink embossed on the
// face, the highlight one pixel right of and below each ink pixel, the shadow on
// top at the pixel's own place. None of the strip's own colours survives. A
// pixel's highlight comes from the ink one up and to the left of it, so the ink
// is read over the part widened by one pixel that way.
QImage embossed(const PictureSource& source, const QRect& part)
{
    const QRect read = part.adjusted(-1, -1, 0, 0) & wholePicture(source);
    const QImage rgb = cellRgb(source, read);
    auto isInk = [&](int x, int y) {
        const QRgb value = rgbAt(rgb, x - read.x(), y - read.y());
        return source.bitsPerPixel == 1 ? value != kWhite : value == kBlack;
    };

    const FaceColours& colours = source.colours;
    QImage pixels = checked(QImage(part.size(), QImage::Format_RGB32));
    for (int y = part.top(); y <= part.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y - part.top()));
        for (int x = part.left(); x <= part.right(); ++x) {
            QRgb value = colours.face;
            if (isInk(x, y)) {
                value = colours.shadow;
            } else if (x > 0 && y > 0 && isInk(x - 1, y - 1)) {
                value = colours.highlight;
            }
            line[x - part.left()] = value | kOpaque;
        }
    }
    return pixels;
}

// `part` of the picture as the rules make it, before transparency.
QImage opaquePixels(const PictureSource& source, const QRect& part)
{
    switch (source.rule) {
    case PictureRule::Copy:
        return cellRgb(source, part);
    case PictureRule::Recolour: {
        QImage pixels = cellRgb(source, part);
        recolour(pixels, source.stripTransparentColour, source.colours);
        return pixels;
    }
    case PictureRule::Emboss:
        return embossed(source, part);
    }
    return {};
}

// Every pixel of the key colour becomes transparent. Done in the pixels' own 32
// bits: an opaque pixel is already premultiplied, and a transparent one is 0.
QImage withTransparency(QImage pixels, QRgb key)
{
    key |= kOpaque;
    const int width = pixels.width();
    const int height = pixels.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb value = line[x] | kOpaque;
            line[x] = value == key ? 0 : value;
        }
    }
    pixels.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return pixels;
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

QSize cellSize(int width, int height, int numGlyphs)
{
    return numGlyphs < 1 ? QSize() : QSize(width / numGlyphs, height);
}

QPoint glyphPosition(const QRect& interior, QSize size, int offset)
{
    return {interior.left() + (interior.width() - size.width() + 1) / 2 + offset,
            interior.top() + (interior.height() - size.height() + 1) / 2 + offset};
}

QRect shownPart(QSize size, ButtonState state, int numGlyphs, const QRect& buttonRect,
                const QRect& interior)
{
    if (size.isEmpty()) {
        return {};
    }
    const QRect picture(QPoint(0, 0), size);
    auto partAt = [&](int offset) {
        return picture & buttonRect.translated(-glyphPosition(interior, size, offset));
    };
    switch (state) {
    case ButtonState::Up:
        return numGlyphs < 3 ? partAt(0) | partAt(1) : partAt(0);
    case ButtonState::Disabled:
        return partAt(0);
    case ButtonState::Pressed:
    case ButtonState::HeldDown:
        return partAt(1);
    }
    return {};
}

PictureSource pictureSource(const GlyphStrip& strip, ButtonState state, const FaceColours& colours)
{
    checkStripSize(strip.image.width(), strip.image.height(), strip.numGlyphs);
    const QSize size = cellSize(strip.image.width(), strip.image.height(), strip.numGlyphs);
    const int cell = cellOfState(state, strip.numGlyphs);
    PictureRule rule = PictureRule::Copy;
    if (cell < 0) {
        // The disabled picture of a one-cell strip, embossed from that cell.
        rule = PictureRule::Emboss;
    } else if (state == ButtonState::Disabled) {
        rule = PictureRule::Recolour;
    }
    return {strip.image,
            strip.bitsPerPixel,
            QRect(QPoint(std::max(cell, 0) * size.width(), 0), size),
            rule,
            strip.transparentColour,
            colours};
}

QRgb pictureTransparentColour(const PictureSource& source)
{
    const QRect bottomLeft(0, source.cell.height() - 1, 1, 1);
    return rgbAt(opaquePixels(source, bottomLeft), 0, 0);
}

QImage drawablePixels(const PictureSource& source, QRgb transparentColour, const QRect& part)
{
    const QRect area = part & wholePicture(source);
    if (area.isEmpty()) {
        return {};
    }
    return withTransparency(opaquePixels(source, area), transparentColour);
}

StatePicture makeStatePicture(const GlyphStrip& strip, ButtonState state,
                              const FaceColours& colours, const QRect& part)
{
    StatePicture picture;
    picture.source = pictureSource(strip, state, colours);
    picture.transparentColour = pictureTransparentColour(picture.source);
    showPart(picture, part);
    return picture;
}

void showPart(StatePicture& picture, const QRect& part)
{
    const QRect area = part & wholePicture(picture.source);
    picture.pixels = drawablePixels(picture.source, picture.transparentColour, area);
    picture.part = area.isEmpty() ? QRect() : area;
}

QImage makeStatePicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours)
{
    const PictureSource source = pictureSource(strip, state, colours);
    return drawablePixels(source, pictureTransparentColour(source), wholePicture(source));
}
