// SPDX-License-Identifier: MIT
#include "desktop/frames.h"

#include "desktop/systemcolours.h"

#include <QPainter>

namespace {

// A one-pixel ring along the inside of `rect`.
QRect drawRing(QPainter& painter, const QRect& rect, const QColor& topLeft,
               const QColor& bottomRight)
{
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();
    // Top and left edges stop one pixel short so the far corners belong to the
    // bottom-right colour.
    painter.fillRect(QRect(left, top, rect.width() - 1, 1), topLeft);
    painter.fillRect(QRect(left, top, 1, rect.height() - 1), topLeft);
    painter.fillRect(QRect(left, bottom, rect.width(), 1), bottomRight);
    painter.fillRect(QRect(right, top, 1, rect.height()), bottomRight);
    return rect.adjusted(1, 1, -1, -1);
}

} // namespace

QRect drawBevel(QPainter& painter, const QRect& rect, BevelCut cut, const QPalette& palette)
{
    const QColor light = clBtnHighlight(palette);
    const QColor dark = clBtnShadow(palette);
    return cut == BevelCut::Raised ? drawRing(painter, rect, light, dark)
                                   : drawRing(painter, rect, dark, light);
}

QRect drawButtonFrame(QPainter& painter, const QRect& rect, ButtonFrame look,
                      const QPalette& palette)
{
    const QColor highlight = clBtnHighlight(palette);
    const QColor light3d = palette.color(QPalette::Midlight);
    const QColor shadow = clBtnShadow(palette);
    const QColor darkShadow = palette.color(QPalette::Shadow);
    QRect inside;
    if (look == ButtonFrame::Raised) {
        inside = drawRing(painter, rect, highlight, darkShadow);
        inside = drawRing(painter, inside, light3d, shadow);
    } else {
        inside = drawRing(painter, rect, darkShadow, highlight);
        inside = drawRing(painter, inside, shadow, light3d);
    }
    painter.fillRect(inside, clBtnFace(palette));
    return inside;
}
