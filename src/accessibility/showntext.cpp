// SPDX-License-Identifier: MIT
#include "accessibility/showntext.h"

void ShownTextInterface::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ShownTextInterface::text(int startOffset, int endOffset) const
{
    if (startOffset > endOffset) {
        return QString();
    }
    return shownText().mid(startOffset, endOffset - startOffset);
}

int ShownTextInterface::characterCount() const
{
    return static_cast<int>(shownText().size());
}

int ShownTextInterface::offsetAtPoint(const QPoint& point) const
{
    for (int offset = 0; offset < characterCount(); ++offset) {
        if (characterRect(offset).contains(point)) {
            return offset;
        }
    }
    return -1;
}

QString ShownTextInterface::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    // One font and colour throughout.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
