// SPDX-License-Identifier: MIT
#include "glyph/tspinedit.h"

#include "accessibility/announce.h"
#include "desktop/beep.h"
#include "glyph/spinvalue.h"
#include "glyph/tspinbutton.h"
#include "platform/failures.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionFrame>

namespace {

// The arrows sit inside the field's frame, against its right edge.
constexpr int kFrameWidth = 2;
constexpr int kButtonWidth = 15;

} // namespace

TSpinEditField::TSpinEditField(TSpinEdit* box) : QLineEdit(box), m_box(box) {}

bool TSpinEditField::event(QEvent* event)
{
    return m_box->asOneEvent([this, event] { return QLineEdit::event(event); });
}

void TSpinEditField::mousePressEvent(QMouseEvent* event)
{
    m_box->m_focusArrivedByMouse = false;
    QLineEdit::mousePressEvent(event);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent), m_button(new TSpinButton(this))
{
    // The field draws the text and takes the typing; the box its frame, the
    // arrows their own buttons.
    auto* field = new TSpinEditField(this);
    setLineEdit(field);
    field->setFrame(false);
    field->setAcceptDrops(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Entered by a click or the keyboard as a text field is, not by the wheel.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setCursor(Qt::IBeamCursor);
    m_button->raise();
    // A screen reader hears each new value as it is written, also the one
    // written on leaving the box, before the focus has gone elsewhere.
    connect(field, &QLineEdit::textChanged, this, [this] { announceValue(this, Value()); });
    m_button->OnStep = [this](TSpinButton::Arrow arrow) {
        stepBy(arrow == TSpinButton::Arrow::Up ? 1 : -1);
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
    lineEdit()->setText(written);
    if (m_eventDepth == 0) {
        changed(); // inside an event, it is raised once the event is done
    }
}

void TSpinEdit::stepBy(int steps)
{
    // Formed in 64 bits, so a step never wraps around before it is limited.
    setValue(static_cast<long long>(Value()) + static_cast<long long>(steps) * m_increment);
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    // A step from a text outside the range brings it back into the range.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& /*input*/, int& /*position*/) const
{
    return QValidator::Acceptable;
}

template <typename Deliver>
bool TSpinEdit::asOneEvent(Deliver&& deliver)
{
    // Whatever an event does to the text (typing, deleting, cutting, pasting,
    // undoing, dropping, a step by key), one change event follows it.
    const QString before = text();
    bool handled = false;
    {
        ++m_eventDepth;
        const auto left = qScopeGuard([this] { --m_eventDepth; });
        handled = deliver();
    }
    if (m_eventDepth == 0 && text() != before) {
        changed();
    }
    return handled;
}

bool TSpinEdit::event(QEvent* event)
{
    const bool handled = asOneEvent([this, event] { return QAbstractSpinBox::event(event); });
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ApplicationLayoutDirectionChange:
    case QEvent::Show:
        placeParts(); // the spin box lays out its field again on these
        break;
    default:
        break;
    }
    return handled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        return;
    case Qt::Key_Down:
        stepBy(-1);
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
    // Every other key is the field's, as in any text field: the spin box's own
    // meanings of keys (pages of ten steps, Enter, clearing) do not apply.
    static_cast<QObject*>(lineEdit())->event(event);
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
    QAbstractSpinBox::focusInEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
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
    QAbstractSpinBox::resizeEvent(event);
    placeParts();
}

void TSpinEdit::placeParts()
{
    const QRect inside = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    lineEdit()->setGeometry(inside.adjusted(0, 0, -kButtonWidth, 0));
    m_button->setGeometry(inside.right() + 1 - kButtonWidth, inside.top(), kButtonWidth,
                          inside.height());
}

void TSpinEdit::paintEvent(QPaintEvent* /*event*/)
{
    // The sunken frame of a text field, as the style draws one.
    QPainter painter(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (isReadOnly()) {
        panel.state |= QStyle::State_ReadOnly;
    }
    panel.features = QStyleOptionFrame::None;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
}

void TSpinEdit::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls what holds the box; it does not step.
    event->ignore();
}

void TSpinEdit::changed()
{
    if (OnChange) {
        runReportingFailure([this] { OnChange(this); });
    }
}
