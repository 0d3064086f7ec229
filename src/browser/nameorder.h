// SPDX-License-Identifier: MIT
#pragma once

// The order of names in the folder list and the file list alike: the locale's
// alphabetical order (its collation, LC_COLLATE) without regard to case, and
// among names that compare equal so, the order of their bytes, so that every
// name has one fixed place.
//
// The order is the one QCollator gives for the locale without regard to case.
// Its sort keys are made with ICU, which QCollator itself uses, because a
// QCollatorSortKey costs two allocations of its own: a folder of a hundred
// thousand names would more than double what the list holds while it sorts.
// Here every key goes into one buffer.

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct UCollator;

class NameOrder {
public:
    // The order of the locale the program runs in.
    NameOrder();
    ~NameOrder();
    NameOrder(const NameOrder&) = delete;
    NameOrder& operator=(const NameOrder&) = delete;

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
    // The sort keys of many names, one after another in one buffer.
    class Keys {
    public:
        // -1, 0 or 1 as key `a` sorts before, with or after key `b`.
        int compare(uint32_t a, uint32_t b) const;

    private:
        friend class NameOrder;
        std::unique_ptr<uint8_t[]> m_bytes;
        size_t m_used = 0;
        size_t m_capacity = 0;
        std::vector<uint32_t> m_ends; // key i ends at m_ends[i], where key i + 1 starts
    };

    // The keys of the texts 0 .. count-1, in that order.
    Keys keysOf(size_t count, const std::function<QString(uint32_t)>& textOf) const;
    // Appends the key of `text` to `keys`.
    void appendKey(const QString& text, Keys& keys) const;

    struct CloseCollator {
        void operator()(UCollator* collator) const;
    };
    // None for the C locale: its keys are the text's code points after case
    // folding, as QCollator's are the text itself.
    std::unique_ptr<UCollator, CloseCollator> m_collator;
};
