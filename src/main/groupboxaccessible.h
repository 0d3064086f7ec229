// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class QGroupBox;

// A group box as a screen reader sees it: a grouping named by its caption, as
// Qt shows it, that labels the controls it holds and also offers the caption
// as its text, where it stands on the frame. Readers that review a window line
// by line read text, not names of containers, and would otherwise pass over
// the caption that tells what the controls in the box are for.
class GroupBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit GroupBoxAccessible(QGroupBox* box);

    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Text: the caption, which cannot be selected or edited.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QGroupBox* box() const;
    QString caption() const;
};
