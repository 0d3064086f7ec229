// SPDX-License-Identifier: MIT
#pragma once

// The system's 3-D frames, drawn from the palette's colour roles by Qt's classic
// frame helpers. On each ring the top and left edges stop one pixel short, so the
// far corners take the bottom-right colour.

#include <QPalette>
#include <QRect>

class QPainter;

enum class BevelCut { Raised, Lowered };
enum class ButtonFrame { Raised, Pushed };

// A one-pixel bevel along the inside of `rect`: raised has the highlight on the
// top and left edges and the shadow on the bottom and right; lowered swaps them.
// Returns the rectangle left inside it. `rect` is at least 2 × 2.
QRect drawBevel(QPainter& painter, const QRect& rect, BevelCut cut, const QPalette& palette);

// The standard push-button frame, two pixels wide, around the whole of `rect`,
// with the inside filled with the button face. Raised: highlight then 3-D light
// on the top and left, dark shadow then shadow on the bottom and right. Pushed:
// dark shadow then shadow on the top and left, highlight then 3-D light on the
// bottom and right. Returns the interior left inside the frame. `rect` is at
// least 5 × 5, so that some face shows.
QRect drawButtonFrame(QPainter& painter, const QRect& rect, ButtonFrame look,
                      const QPalette& palette);
