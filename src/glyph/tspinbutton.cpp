// SPDX-License-Identifier: MIT
#include "glyph/tspinbutton.h"

#include "desktop/frames.h"
#include "desktop/systemcolours.h"

#include <QMouseEvent>
#include <QPainter>

// Turns left presses on two stacked halves into steps and draws the halves to match. A press
// records its arrow and starts the repeat timer, moves only track whether the pointer is still
// over that arrow, and the release clears the record and makes a closing step. Ticks and painting
// read the same two fields, so a pointer that slides off pauses the steps and raises the arrow
// without ending the press.
TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(&m_repeat, &QTimer::timeout, this, &TSpinButton::autoRepeat);
}

QRect TSpinButton::arrowRect(Arrow arrow) const
{
    // Rounded up, so an odd height gives its spare row to the up arrow: 21 pixels split into 11
    // and 10, with no gap or overlap.
    const int upHeight = (height() + 1) / 2;
    return arrow == Arrow::Up ? QRect(0, 0, width(), upHeight)
                              : QRect(0, upHeight, width(), height() - upHeight);
}

TSpinButton::Arrow TSpinButton::arrowAt(const QPoint& pos) const
{
    if (arrowRect(Arrow::Up).contains(pos)) {
        return Arrow::Up;
    }
    if (arrowRect(Arrow::Down).contains(pos)) {
        return Arrow::Down;
    }
    return Arrow::None;
}

void TSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed != Arrow::None) {
        return;
    }
    const Arrow arrow = arrowAt(event->position().toPoint());
    if (arrow == Arrow::None) {
        return;
    }
    m_pressed = arrow;
    m_pointerOnPressed = true;
    m_repeat.start(kFirstRepeatMs);
    update();
    if (OnPress) {
        OnPress();
    }
}

void TSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == Arrow::None) {
        return;
    }
    const bool on = arrowAt(event->position().toPoint()) == m_pressed;
    if (on != m_pointerOnPressed) {
        m_pointerOnPressed = on;
        update();
    }
}

void TSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed == Arrow::None) {
        return;
    }
    const Arrow arrow = m_pressed;
    const bool over = arrowAt(event->position().toPoint()) == arrow;
    // Cleared, and the timer stopped, before OnStep runs, so the callback already finds no arrow
    // held.
    m_pressed = Arrow::None;
    m_repeat.stop();
    update();
    if (over && OnStep) {
        OnStep(arrow);
    }
}

void TSpinButton::autoRepeat()
{
    if (m_pressed == Arrow::None) {
        m_repeat.stop();
        return;
    }
    // The first tick came after the longer kFirstRepeatMs; the shorter interval holds from here
    // until the next press starts with the long one again.
    m_repeat.setInterval(kRepeatMs);
    if (m_pointerOnPressed && OnStep) {
        OnStep(m_pressed);
    }
}

void TSpinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintArrow(painter, Arrow::Up);
    paintArrow(painter, Arrow::Down);
}

void TSpinButton::paintArrow(QPainter& painter, Arrow arrow) const
{
    const QRect r = arrowRect(arrow);
    const bool sunken = m_pressed == arrow && m_pointerOnPressed;
    const QRect inside =
        drawBevel(painter, r, sunken ? BevelCut::Lowered : BevelCut::Raised, palette());
    painter.fillRect(inside, clBtnFace(palette()));

    // A small solid triangle, centred, one pixel further down and right when pushed.
    const int shift = sunken ? 1 : 0;
    const int cx = r.left() + r.width() / 2 + shift;
    const int cy = r.top() + r.height() / 2 + shift;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? clWindowText(palette()) : clBtnShadow(palette()));
    for (int row = 0; row < 3; ++row) {
        // Half-width of the row: 0, 1, 2 for up gives widths 1, 3, 5, while 2, 1, 0 for down gives
        // 5, 3, 1.
        const int half = arrow == Arrow::Up ? row : 2 - row;
        painter.fillRect(QRect(cx - half, cy - 1 + row, 2 * half + 1, 1), painter.brush());
    }
}
