// SPDX-License-Identifier: MIT
#pragma once

// The order of names in the folder list and the file list alike: the locale's
// alphabetical order (its collation, LC_COLLATE) without regard to case, and
// among names that compare equal so, the order of their bytes, so that every
// name has one fixed place.

#include <QByteArrayView>
#include <QCollator>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class NameOrder {
public:
    // The order of the locale the program runs in.
    NameOrder();

    // -1, 0 or 1 as `a` sorts before, with or after `b`; a name is its text as
    // shown and its bytes as the system gives them.
    int compare(const QString& aText, QByteArrayView aBytes, const QString& bText,
                QByteArrayView bBytes) const;

    // The indices 0 .. count-1 in the order of their names. Every text is
    // turned into a sort key once, so that a folder of a hundred thousand
    // names is not collated name against name in the sort.
    std::vector<uint32_t> sorted(size_t count, const std::function<QString(uint32_t)>& textOf,
                                 const std::function<QByteArrayView(uint32_t)>& bytesOf) const;

private:
    QCollatorSortKey keyOf(const QString& text) const;

    QCollator m_collator;
    // The C locale's keys are the text itself, case and all; they are made
    // from the case-folded text instead.
    bool m_foldForKeys = false;
};
