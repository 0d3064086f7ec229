// SPDX-License-Identifier: MIT
#include "fabout/tbutton.h"

#include <QKeyEvent>
#include <QPainter>

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void TButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!isDefault()) {
        return;
    }
    // The style strokes the default frame a pixel short at the right and the
    // bottom, leaving the face colour there; the frame rings the whole button.
    QPainter painter(this);
    const QColor frame = palette().color(QPalette::Shadow);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
}
