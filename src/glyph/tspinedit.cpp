// SPDX-License-Identifier: MIT
#include "glyph/tspinedit.h"

#include "desktop/accessibility.h"
#include "desktop/beep.h"
#include "glyph/spinvalue.h"
#include "glyph/tspinbutton.h"
#include "platform/failures.h"

#include <QKeyEvent>
#include <QLocale>

namespace {

// The arrows sit inside the field's frame, against its right edge.
constexpr int kFrameWidth = 2;
constexpr int kButtonWidth = 15;

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent), m_button(new TSpinButton(this))
{
    setTextMargins(0, 0, kButtonWidth, 0);
    // A screen reader hears each new value as it is written, also the one
    // written on leaving the box, before the focus has gone elsewhere.
    connect(this, &QLineEdit::textChanged, this, [this] { announceValue(this, Value()); });
    m_button->OnStep = [this](TSpinButton::Arrow arrow) {
        step(arrow == TSpinButton::Arrow::Up ? 1 : -1);
    };
    m_button->OnPress = [this] {
        // A press on the arrows brings the focus into the box; entering that way
        // selects the whole text, as entering by the keyboard does.
        const bool entering = !hasFocus() || m_focusArrivedByMouse;
        m_focusArrivedByMouse = false;
        if (entering) {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }
    };
}

int TSpinEdit::Value() const
{
    return parseSpinText(text(), m_minValue);
}

void TSpinEdit::setValue(long long value)
{
    const QString written = QString::number(clampSpinValue(value, m_minValue, m_maxValue));
    if (written == text()) {
        return;
    }
    setText(written);
    if (m_eventDepth == 0) {
        changed(); // inside an event, event() raises it once the event is done
    }
}

void TSpinEdit::step(int direction)
{
    // Formed in 64 bits, so a step never wraps around before it is limited.
    setValue(static_cast<long long>(Value()) + static_cast<long long>(direction) * m_increment);
}

bool TSpinEdit::event(QEvent* event)
{
    // Whatever an event does to the text (typing, deleting, cutting, pasting,
    // undoing, dropping, a step by key), one change event follows it.
    const QString before = text();
    ++m_eventDepth;
    bool handled = false;
    try {
        handled = QLineEdit::event(event);
    } catch (...) {
        --m_eventDepth;
        throw;
    }
    --m_eventDepth;
    if (m_eventDepth == 0 && text() != before) {
        changed();
    }
    return handled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    default:
        break;
    }
    // Shortcuts (copy, cut, paste, undo, select all) are commands, not typing.
    const bool command = event->modifiers().testFlag(Qt::ControlModifier) &&
                         !event->modifiers().testFlag(Qt::AltModifier);
    // Delete, and Shift+Delete that cuts, edit the text; X11 hands them over
    // with the text DEL (0x7f), which is no typed character.
    const bool editing = event->key() == Qt::Key_Delete;
    if (!command && !editing && !acceptsTyped(event->text())) {
        beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TSpinEdit::acceptsTyped(const QString& typed) const
{
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        const bool control = u < 32 && u != u'\r' && u != u'\n';
        const bool numeric = (u >= u'0' && u <= u'9') || u == u'+' || u == u'-';
        if (!control && !numeric && QString(c) != QLocale::system().decimalPoint()) {
            return false;
        }
    }
    return true;
}

void TSpinEdit::focusInEvent(QFocusEvent* event)
{
    // The window system gives the focus before it delivers the press that
    // caused it; the press itself tells whether it was on the text or the arrows.
    m_focusArrivedByMouse = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void TSpinEdit::mousePressEvent(QMouseEvent* event)
{
    m_focusArrivedByMouse = false;
    QLineEdit::mousePressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup menu takes the keyboard only while it is open and gives it back
    // to the box; the focus has not moved elsewhere.
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    const int value = Value();
    if (m_minValue != m_maxValue && (value < m_minValue || value > m_maxValue)) {
        setValue(value);
    }
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    m_button->setGeometry(width() - kFrameWidth - kButtonWidth, kFrameWidth, kButtonWidth,
                          height() - 2 * kFrameWidth);
}

void TSpinEdit::changed()
{
    if (OnChange) {
        runReportingFailure([this] { OnChange(this); });
    }
}
