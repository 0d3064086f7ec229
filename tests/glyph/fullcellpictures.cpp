// SPDX-License-Identifier: MIT
#include "fullcellpictures.h"

#include <new>

namespace {

// Renders a complete state picture in plain whole-image steps, for comparison with pictures made
// in parts. fullCellPicture checks the strip size, then either copies the cell of the state or
// embosses the strip when the state has none. A copied disabled cell is recoloured, and
// withTransparency finishes both paths. The pixel helpers work on 32-bit rows and force alpha to
// opaque, so colours compare by their RGB part.
constexpr QRgb kOpaque = 0xff000000u;
constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kGray = 0xff808080u;
constexpr QRgb kBlack = 0xff000000u;

// QImage reports a failed allocation as a null image; this turns it into an exception before a row
// is touched.
QImage checked(QImage image)
{
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    return image;
}

QRgb rgbAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | kOpaque;
}

void setRgb(QImage& image, int x, int y, QRgb value)
{
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = value | kOpaque;
}

// The cell converted straight from the strip's rows where it starts on a byte.
QImage copyCell(const QImage& strip, int cell, int cellWidth)
{
    const QRect area(cell * cellWidth, 0, cellWidth, strip.height());
    const qsizetype bitOffset = qsizetype(area.x()) * strip.depth();
    // A pointer can't start inside a byte: in a one-bit strip with cells 6 wide, cell 1 starts at
    // bit 6. RGB32 is copied because converting it to its own format would leave it on the strip's
    // memory.
    if (strip.format() == QImage::Format_RGB32 || bitOffset % 8 != 0) {
        return checked(strip.copy(area).convertToFormat(QImage::Format_RGB32));
    }
    // The view keeps the strip's row length to step over the other cells. It borrows the strip's
    // memory until the conversion makes pixels of its own.
    QImage view(strip.constBits() + bitOffset / 8, area.width(), area.height(),
                strip.bytesPerLine(), strip.format());
    view.setColorTable(strip.colorTable());
    return checked(view.convertToFormat(QImage::Format_RGB32));
}

// Three passes over the untouched cell: white, gray, then the strip colour.
void recolour(QImage& cell, QRgb stripTransparent, const FaceColours& colours)
{
    // Comparing with a copy keeps one pass from matching colours written by another. If the strip
    // colour is white, the last pass wins and white becomes face.
    const QImage untouched = cell.copy();
    auto pass = [&](QRgb from, QRgb to) {
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                if (rgbAt(untouched, x, y) == from) {
                    setRgb(cell, x, y, to);
                }
            }
        }
    };
    pass(kWhite, colours.highlight);
    pass(kGray, colours.shadow);
    pass(stripTransparent | kOpaque, colours.face);
}

QImage embossed(const QImage& strip, int bitsPerPixel, const FaceColours& colours)
{
    const QImage rgb = checked(strip.convertToFormat(QImage::Format_RGB32));
    auto isInk = [&](int x, int y) {
        const QRgb value = rgbAt(rgb, x, y);
        // In one-bit strips anything but white is ink, so both colours of a red and teal strip
        // count.
        return bitsPerPixel == 1 ? value != kWhite : value == kBlack;
    };
    QImage picture = checked(QImage(rgb.size(), QImage::Format_RGB32));
    picture.fill(colours.face | kOpaque);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (isInk(x, y) && x + 1 < rgb.width() && y + 1 < rgb.height()) {
                setRgb(picture, x + 1, y + 1, colours.highlight);
            }
        }
    }
    // Shadow is drawn after the highlights and covers them where ink lies diagonally below other
    // ink.
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if (isInk(x, y)) {
                setRgb(picture, x, y, colours.shadow);
            }
        }
    }
    return picture;
}

QImage withTransparency(QImage picture)
{
    // The key is read after recolouring, so in a disabled picture it may be the face colour.
    const QRgb key = rgbAt(picture, 0, picture.height() - 1);
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb value = rgbAt(picture, x, y);
            result.setPixel(x, y, value == key ? 0 : value);
        }
    }
    return result;
}

} // namespace

QImage fullCellPicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours)
{
    // This comes before the division below, where a strip 3 wide with 4 cells would give a cell
    // width of 0.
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
