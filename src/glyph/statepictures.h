// SPDX-License-Identifier: MIT
#pragma once

// Cutting a glyph strip into cells and turning a cell into the picture a glyph
// button shows in one of its states. Pure functions over images, so that each
// rule can be checked without a widget.
//
// A picture is one cell in size, but a button shows only the part of it that
// falls inside the button; a cell may be as large as the strip (thousands of
// pixels each way) while a button is a few dozen. So a picture keeps its cell
// as a place in the shared strip, its transparent colour (which depends on the
// whole picture), and drawable pixels for just the part that can show.

#include <QImage>
#include <QRect>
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

// The size of one cell, which is the size of every state picture of the strip.
QSize cellSize(int width, int height, int numGlyphs);

// Where the top-left corner of a picture of `size` goes in a button whose
// interior (inside the frame) is `interior`: centred, plus `offset` on both axes
// (1 when pushed). Division truncates toward zero, which also places pictures
// larger than the interior as they should be.
QPoint glyphPosition(const QRect& interior, QSize size, int offset);

// The part of the picture of `state`, of `size`, in the picture's own
// coordinates, that can show on a button of `buttonRect` with that interior,
// clipped at the button's outer edge: where it is drawn at rest (up, disabled)
// or pushed (pressed, held down). The up picture of a strip of fewer than three
// cells serves the pressed look too, so its part covers both places.
QRect shownPart(QSize size, ButtonState state, int numGlyphs, const QRect& buttonRect,
                const QRect& interior);

// How a state picture's pixels follow from its cell.
enum class PictureRule {
    Copy,     // up, pressed, held down: the cell as it is
    Recolour, // disabled, two cells or more: white, gray and the strip colour replaced
    Emboss,   // disabled, one cell: the ink pressed into the face
};

// Everything the rules read to make a picture's pixels.
struct PictureSource {
    // Shared with the glyph strip (implicitly, never copied): a picture reads
    // its cell where it lies.
    QImage strip;
    int bitsPerPixel = 0;
    // The picture's cell in the strip.
    QRect cell;
    PictureRule rule = PictureRule::Copy;
    QRgb stripTransparentColour = 0;
    FaceColours colours{};
};

// What the picture of `state` is made from. Throws as checkStripSize does.
PictureSource pictureSource(const GlyphStrip& strip, ButtonState state, const FaceColours& colours);

// The picture's own transparent colour: that of its bottom-left pixel as the
// rules leave it, worked out from that one pixel of the cell.
QRgb pictureTransparentColour(const PictureSource& source);

// The picture's pixels within `part` (in the picture's coordinates, inside the
// picture), as ARGB32 premultiplied: every pixel of `transparentColour` fully
// transparent, all others opaque. The same pixels that making the whole picture
// and cutting `part` out of it would give; only `part` is read and worked on.
QImage drawablePixels(const PictureSource& source, QRgb transparentColour, const QRect& part);

// A state picture as a button keeps it: made once per state and reused.
struct StatePicture {
    PictureSource source;
    QRgb transparentColour = 0;
    // Where `pixels` lies in the picture; may be empty when nothing can show.
    QRect part;
    QImage pixels;

    bool isNull() const { return source.cell.isEmpty(); }
    // The whole picture: one cell.
    QSize size() const { return source.cell.size(); }
};

// The picture of `state` with drawable pixels for `part` of it (clipped to the
// picture). Throws as checkStripSize does.
StatePicture makeStatePicture(const GlyphStrip& strip, ButtonState state,
                              const FaceColours& colours, const QRect& part);

// Gives `picture` drawable pixels for `part` instead of those it has, for a
// button whose size changed: the same picture, another part of it.
void showPart(StatePicture& picture, const QRect& part);

// The whole picture of `state`, every pixel drawable, as ARGB32 premultiplied.
QImage makeStatePicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours);
