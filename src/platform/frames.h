#pragma once

// The system's 3-D frames, drawn from the palette's colour roles.

#include <QPalette>
#include <QRect>

class QPainter;

enum class BevelCut { Raised, Lowered };

// A one-pixel bevel along the inside of `rect`: raised has the highlight on the
// top and left edges and the shadow on the bottom and right; lowered swaps them.
// Returns the rectangle left inside it.
QRect drawBevel(QPainter& painter, const QRect& rect, BevelCut cut, const QPalette& palette);
