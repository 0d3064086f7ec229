// SPDX-License-Identifier: MIT
#include "fabout/tbevel.h"

#include <QPainter>

// Paints a frame around the widget's whole rectangle through drawBevel, repainting when the style
// changes and never taking keyboard focus.
TBevel::TBevel(QWidget* parent, BevelCut style) : QWidget(parent), m_style(style)
{
    setFocusPolicy(Qt::NoFocus);
}

void TBevel::setStyle(BevelCut style)
{
    m_style = style;
    update();
}

void TBevel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawBevel(painter, rect(), m_style, palette());
}
