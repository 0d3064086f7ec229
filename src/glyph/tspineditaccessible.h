// SPDX-License-Identifier: MIT
#pragma once

#include "accessibility/showntext.h"

#include <QAccessibleWidget>

class TSpinEdit;
class TSpinEditField;

// The number box as a screen reader sees it: a spin box whose value is the
// number its text reads, within MinValue..MaxValue stepped by Increment, and
// whose text can be read as that of any text field. It is named by the label
// whose buddy it is. The arrows inside it are reached through the value and
// the increase and decrease actions, not as children of their own. A
// selection of the whole text, which entering the box makes, is not reported.
class TSpinEditAccessible : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public ShownTextInterface {
public:
    explicit TSpinEditAccessible(TSpinEdit* box);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    // Value
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Actions
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Text: the field's, with its caret and selection.
    QString shownText() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    TSpinEdit* box() const;
    bool hasPartSelected() const;
};

// The field inside the number box. Qt tells of its selection as the field's,
// not the box's; a reader that asks the field is told what the box says of
// its text, so that the whole text selected on entering is no news here either.
class TSpinEditFieldAccessible : public QAccessibleWidget {
public:
    explicit TSpinEditFieldAccessible(TSpinEditField* field);
    void* interface_cast(QAccessible::InterfaceType type) override;
};
