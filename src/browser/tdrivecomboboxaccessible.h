// SPDX-License-Identifier: MIT
#pragma once

#include "accessibility/showntext.h"

#include <QAccessibleWidget>

class QComboBox;
class TDriveComboBox;

// Keeps the chosen entry of `box` selected in its list of entries also while
// the list is closed, without making it the list's current row there (a list
// that is not shown takes no focus, and a screen reader would follow a move of
// its current row as one of the focus). It also tells a screen reader of every
// new choice, as a new text of the box, and of the list opening and closing,
// with the list's current row once the list has the keyboard.
void keepChoiceSelected(QComboBox* box);

// The drive box as a screen reader sees it: a combo box whose value is the
// chosen entry and whose child is the list of entries, as Qt's own combo box
// shows itself. Unlike Qt's, it keeps the name it was given rather than
// taking the chosen entry's text for one: the box has no label beside it, and
// "/: []" alone would not tell a listener what the box is for. The chosen
// entry is also the box's text, read where readers read a closed combo box's
// value; while the box has the keyboard that text is drawn highlighted, and
// is then reported selected.
class TDriveComboBoxAccessible : public QAccessibleWidget, public ShownTextInterface {
public:
    explicit TDriveComboBoxAccessible(TDriveComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Text: the chosen entry, selected while the box has the keyboard.
    QString shownText() const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    QRect characterRect(int offset) const override;

private:
    TDriveComboBox* box() const;
};
