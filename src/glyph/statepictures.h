// SPDX-License-Identifier: MIT
#pragma once

// Cutting a glyph strip into cells and turning a cell into the picture a glyph
// button shows in one of its states. Pure functions over images, so that each
// rule can be checked without a widget.

#include <QImage>
#include <QRgb>

// The states of a glyph button, in the order of the strip cells that belong to them.
enum class ButtonState { Up, Disabled, Pressed, HeldDown };

// Strips higher than this cannot be made into pictures.
inline constexpr int kMaxStripHeight = 32768;

// The colour roles a picture is recoloured with, resolved when it is made.
struct FaceColours {
    QRgb face;
    QRgb highlight;
    QRgb shadow;
};

// The strip as the pictures are made from it.
struct GlyphStrip {
    QImage image;
    int bitsPerPixel = 0;
    int numGlyphs = 1;
    // RGB of the strip's bottom-left pixel, or white for a one-bit strip.
    QRgb transparentColour = 0;
};

// The strip transparent colour of `image` stored at `bitsPerPixel`.
QRgb stripTransparentColour(const QImage& image, int bitsPerPixel);

// The 0-based cell whose picture the state shows, or -1 for the disabled picture
// of a one-cell strip, which is embossed from the whole strip.
int cellOfState(ButtonState state, int numGlyphs);

// Throws "Invalid image size" when the strip cannot be cut into pictures: a
// cell less than one pixel wide, or a strip higher than kMaxStripHeight.
void checkStripSize(int width, int height, int numGlyphs);

// The picture of `state`, one cell in size, as ARGB32 premultiplied: every pixel
// of the colour of the picture's own bottom-left pixel is fully transparent, all
// others are opaque. Throws as checkStripSize does.
QImage makeStatePicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours);
