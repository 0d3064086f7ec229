// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>

// The text a drawn control shows, as a screen reader reads it: the whole of
// `shownText()`, in one font and colour, with no caret and nothing selected
// unless a control says otherwise. A control gives the text and where each of
// its characters stands; reading, counting and finding a character under the
// pointer follow from those.
class ShownTextInterface : public QAccessibleTextInterface {
public:
    // The text on show.
    virtual QString shownText() const = 0;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    // Nothing can be selected, typed or scrolled into view: the text is drawn.
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    // The character whose rectangle (characterRect) holds `point`, or -1.
    int offsetAtPoint(const QPoint& point) const override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
};
