// SPDX-License-Identifier: MIT
#include "glyph/tspineditaccessible.h"

#include "glyph/tspinedit.h"

#include <QFontMetrics>
#include <QLineEdit>

TSpinEditAccessible::TSpinEditAccessible(TSpinEdit* box)
    : QAccessibleWidget(box, QAccessible::SpinBox)
{
}

TSpinEdit* TSpinEditAccessible::box() const
{
    return static_cast<TSpinEdit*>(widget());
}

QAccessible::State TSpinEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !box()->isReadOnly();
    state.readOnly = box()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString TSpinEditAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        return box()->text();
    }
    return QAccessibleWidget::text(t);
}

void* TSpinEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QVariant TSpinEditAccessible::currentValue() const
{
    return box()->Value();
}

void TSpinEditAccessible::setCurrentValue(const QVariant& value)
{
    bool isNumber = false;
    const long long number = value.toLongLong(&isNumber);
    if (isNumber) {
        box()->setValue(number); // limited to the range, and announced like a step
    }
}

QVariant TSpinEditAccessible::maximumValue() const
{
    return box()->MaxValue();
}

QVariant TSpinEditAccessible::minimumValue() const
{
    return box()->MinValue();
}

QVariant TSpinEditAccessible::minimumStepSize() const
{
    return box()->Increment();
}

QStringList TSpinEditAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (box()->isEnabled() && !box()->isReadOnly()) {
        names << increaseAction() << decreaseAction();
    }
    return names;
}

void TSpinEditAccessible::doAction(const QString& actionName)
{
    if (!actionNames().contains(actionName)) {
        return;
    }
    if (actionName == increaseAction()) {
        box()->stepBy(1); // as the arrows step
    } else if (actionName == decreaseAction()) {
        box()->stepBy(-1);
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList TSpinEditAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == increaseAction()) {
        return {QStringLiteral("Up")};
    }
    if (actionName == decreaseAction()) {
        return {QStringLiteral("Down")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

bool TSpinEditAccessible::hasPartSelected() const
{
    // The whole text is selected whenever the box is entered, so that typing
    // replaces the value; a reader that announced it on every entry, and its
    // end with the first key, would drown the value in noise.
    return box()->hasSelectedText() && box()->selectedText() != box()->text();
}

void TSpinEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && hasPartSelected()) {
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
}

int TSpinEditAccessible::selectionCount() const
{
    return hasPartSelected() ? 1 : 0;
}

void TSpinEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TSpinEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        box()->deselect();
    }
}

void TSpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        box()->setSelection(startOffset, endOffset - startOffset);
    }
}

int TSpinEditAccessible::cursorPosition() const
{
    return box()->cursorPosition();
}

void TSpinEditAccessible::setCursorPosition(int position)
{
    box()->setCursorPosition(position);
}

QString TSpinEditAccessible::shownText() const
{
    return box()->text();
}

QRect TSpinEditAccessible::characterRect(int offset) const
{
    const QString shown = box()->text();
    if (offset < 0 || offset >= shown.size()) {
        return QRect();
    }
    // Measured from the caret, which the field places for us wherever it has
    // scrolled the text.
    const QLineEdit* field = box()->field();
    const QFontMetrics metrics(field->font());
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int left = caret.x() + metrics.horizontalAdvance(shown.left(offset)) -
                     metrics.horizontalAdvance(shown.left(box()->cursorPosition()));
    const QRect character(left, caret.y(), metrics.horizontalAdvance(shown.at(offset)),
                          caret.height());
    return character.translated(field->mapToGlobal(QPoint(0, 0)));
}

int TSpinEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = box()->mapFromGlobal(point);
    if (!box()->rect().contains(local)) {
        return -1;
    }
    const QLineEdit* field = box()->field();
    return field->inputMethodQuery(Qt::ImCursorPosition, QPointF(field->mapFrom(box(), local)))
        .toInt();
}

void TSpinEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The field scrolls to keep its caret in view.
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

TSpinEditFieldAccessible::TSpinEditFieldAccessible(TSpinEditField* field)
    : QAccessibleWidget(field, QAccessible::EditableText)
{
}

void* TSpinEditFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        auto* field = static_cast<TSpinEditField*>(widget());
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(field->box());
        return box != nullptr ? box->interface_cast(type) : nullptr;
    }
    return QAccessibleWidget::interface_cast(type);
}
