// SPDX-License-Identifier: MIT
#include "glyph/timage.h"

#include "accessibility/announce.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    m_picture.setChangeHandler([this] {
        update();
        announceChange(this, QAccessible::DescriptionChanged);
    });
}

void TImage::paintEvent(QPaintEvent* /*event*/)
{
    const Bitmap* graphic = m_picture.graphic();
    if (graphic == nullptr || graphic->isEmpty()) {
        return;
    }
    // Only the part that shows is handed to the painter, so a huge picture is
    // not converted whole for every paint.
    const QRect shown = QRect(QPoint(0, 0), size()).intersected(graphic->image().rect());
    QPainter painter(this);
    painter.drawImage(shown.topLeft(), graphic->image(), shown);
}
