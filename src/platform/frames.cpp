/*
 * Paints a bevel as four one-pixel strips in two palette colours swapped by the cut, then returns
 * the inner rectangle, so a further call can nest another bevel.
 */
#include "platform/frames.h"

#include "platform/systemcolours.h"

#include <QPainter>

QRect drawBevel(QPainter& painter, const QRect& rect, BevelCut cut, const QPalette& palette)
{
    const QColor light = clBtnHighlight(palette);
    const QColor dark = clBtnShadow(palette);
    const QColor topLeft = cut == BevelCut::Raised ? light : dark;
    const QColor bottomRight = cut == BevelCut::Raised ? dark : light;

    const int left = rect.left();
    const int top = rect.top();
    // QRect::right() is left + width - 1, the last column inside: left 0 and width 10 give 9.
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
