// SPDX-License-Identifier: MIT
#include "main/tpanel.h"

#include "desktop/frames.h"
#include "desktop/systemcolours.h"

#include <QPainter>

// Paints two nested bevels and fills what remains: each drawBevel call returns the rectangle left
// inside it for the next step.
TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QRect inside = drawBevel(painter, rect(), BevelCut::Raised, palette());
    inside = drawBevel(painter, inside, BevelCut::Lowered, palette());
    painter.fillRect(inside, clBtnFace(palette()));
}
