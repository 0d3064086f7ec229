// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class QComboBox;
class TDriveComboBox;

// Keeps the chosen entry of `box` selected in its list of entries also while
// the list is closed (opening it selects the entry anyway), since that is
// where a screen reader looks for a combo box's choice.
void keepChoiceSelected(QComboBox* box);

// The drive box as a screen reader sees it: a combo box whose value is the
// chosen entry and whose child is the list of entries, as Qt's own combo box
// shows itself. Unlike Qt's, it keeps the name it was given rather than
// taking the chosen entry's text for one: the box has no label beside it, and
// "/: []" alone would not tell a listener what the box is for.
class TDriveComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TDriveComboBoxAccessible(TDriveComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    TDriveComboBox* box() const;
};
