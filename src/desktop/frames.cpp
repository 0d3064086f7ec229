// SPDX-License-Identifier: MIT
#include "desktop/frames.h"

#include "desktop/systemcolours.h"

#include <QPainter>
#include <qdrawutil.h>

QRect drawBevel(QPainter& painter, const QRect& rect, BevelCut cut, const QPalette& palette)
{
    // Light and Dark are the highlight and shadow roles. Without a fill Qt keeps
    // them as they are (with one, it swaps a role that equals the fill's colour).
    qDrawShadePanel(&painter, rect, palette, cut == BevelCut::Lowered, 1, nullptr);
    return rect.adjusted(1, 1, -1, -1);
}

QRect drawButtonFrame(QPainter& painter, const QRect& rect, ButtonFrame look,
                      const QPalette& palette)
{
    // Qt's button frame draws its inner top-left ring in the Button role and fills
    // with the brush given; the inner ring here is the 3-D light (Midlight) and
    // the face stays the button face.
    QPalette rings = palette;
    rings.setColor(QPalette::Button, palette.color(QPalette::Midlight));
    const QBrush face(clBtnFace(palette));
    qDrawWinButton(&painter, rect, rings, look == ButtonFrame::Pushed, &face);
    return rect.adjusted(2, 2, -2, -2);
}
