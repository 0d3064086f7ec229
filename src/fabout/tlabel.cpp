// SPDX-License-Identifier: MIT
#include "fabout/tlabel.h"

#include "accessibility/announce.h"
#include "desktop/systemcolours.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

TLabel::TLabel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString& caption)
{
    m_caption = caption;
    fit();
    announceChange(this, QAccessible::NameChanged);
}

void TLabel::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TLabel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void TLabel::setWordWrap(bool wordWrap)
{
    m_wrapWidth = wordWrap ? width() : 0;
    fit();
}

void TLabel::setTextColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QStringList TLabel::lines() const
{
    if (m_wrapWidth <= 0) {
        return {m_caption};
    }
    // Greedy breaking at spaces; a word wider than the label keeps a line of its own.
    const QFontMetrics metrics(font());
    QStringList result;
    QString line;
    for (const QString& word : m_caption.split(u' ')) {
        if (line.isEmpty()) {
            line = word;
            continue;
        }
        const QString longer = line + u' ' + word;
        if (metrics.horizontalAdvance(longer) <= m_wrapWidth) {
            line = longer;
        } else {
            result << line;
            line = word;
        }
    }
    result << line;
    return result;
}

void TLabel::setMeasuringHeld(bool held)
{
    m_measuringHeld = held;
    if (!held && m_measurePending) {
        fit();
    }
}

void TLabel::fit()
{
    if (m_measuringHeld) {
        m_measurePending = true;
        return;
    }
    m_measurePending = false;
    measure();
}

void TLabel::measure()
{
    const QFontMetrics metrics(font());
    const QStringList shown = lines();
    int textWidth = 0;
    for (const QString& line : shown) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    }
    const int textHeight = metrics.height() * static_cast<int>(shown.size());
    const int left = m_alignment == Alignment::RightJustify ? geometry().right() + 1 - textWidth
                                                            : geometry().left();
    setGeometry(left, geometry().top(), textWidth, textHeight);
    update();
}

bool TLabel::event(QEvent* event)
{
    // Shown before its window is mapped: nothing has been drawn from the held
    // size yet. (Polishing comes too early: every new widget asks for it.)
    if (event->type() == QEvent::Show) {
        setMeasuringHeld(false);
    }
    return QWidget::event(event);
}

void TLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        fit();
    }
    QWidget::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_transparent) {
        painter.fillRect(rect(), clBtnFace(palette()));
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : lines()) {
        const int x =
            m_alignment == Alignment::RightJustify ? width() - metrics.horizontalAdvance(line) : 0;
        painter.drawText(x, baseline, line);
        baseline += metrics.height();
    }
}
