// SPDX-License-Identifier: MIT
#pragma once

// A straightforward rendering of a whole state picture, the way the button made
// them before it learnt to make only the part that shows: copy the whole cell,
// recolour or emboss all of it, then make its bottom-left colour transparent.
// Kept as the yardstick that the partial pictures are compared with.

#include "glyph/statepictures.h"

#include <QImage>

// The whole picture of `state`, one cell in size, ARGB32 premultiplied with
// fully transparent and fully opaque pixels. Throws as checkStripSize does.
QImage fullCellPicture(const GlyphStrip& strip, ButtonState state, const FaceColours& colours);
