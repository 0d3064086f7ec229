// SPDX-License-Identifier: MIT
#pragma once

// The order of names in the folder list and the file list alike: the locale's
// alphabetical order (its collation, LC_COLLATE) without regard to case, as
// QCollator gives it, and among names that compare equal so, the order of
// their bytes, so that every name has one fixed place.
//
// Names are compared text against text in the sort, with no sort key held per
// name: the texts are the ones the list keeps anyway, so a folder of a
// hundred thousand names needs no memory beyond what the list then holds.

#include <QByteArrayView>
#include <QCollator>
#include <QString>
#include <algorithm>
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

    // Sorts `items` in place by their names: `textOf(item)` gives the text,
    // `bytesOf(item)` the bytes.
    template <typename Item, typename TextOf, typename BytesOf>
    void sort(std::vector<Item>& items, TextOf textOf, BytesOf bytesOf) const
    {
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            return compare(textOf(a), bytesOf(a), textOf(b), bytesOf(b)) < 0;
        });
    }

    // The indices 0 .. count-1 in the order of their names.
    std::vector<uint32_t> sorted(size_t count, const std::function<QString(uint32_t)>& textOf,
                                 const std::function<QByteArrayView(uint32_t)>& bytesOf) const;

private:
    QCollator m_collator;
    bool m_cLocale; // compared by code points, without the collator
};
