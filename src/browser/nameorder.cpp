// SPDX-License-Identifier: MIT
#include "browser/nameorder.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    return sign(a.compare(b));
}

} // namespace

NameOrder::NameOrder() : m_collator(QLocale().collation())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_foldForKeys = m_collator.locale().language() == QLocale::C;
}

int NameOrder::compare(const QString& aText, QByteArrayView aBytes, const QString& bText,
                       QByteArrayView bBytes) const
{
    if (const int order = sign(keyOf(aText).compare(keyOf(bText))); order != 0) {
        return order;
    }
    return compareBytes(aBytes, bBytes);
}

QCollatorSortKey NameOrder::keyOf(const QString& text) const
{
    return m_collator.sortKey(m_foldForKeys ? text.toCaseFolded() : text);
}

std::vector<uint32_t>
NameOrder::sorted(size_t count, const std::function<QString(uint32_t)>& textOf,
                  const std::function<QByteArrayView(uint32_t)>& bytesOf) const
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        keys.push_back(keyOf(textOf(i)));
    }
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (const int c = keys[a].compare(keys[b]); c != 0) {
            return c < 0;
        }
        return compareBytes(bytesOf(a), bytesOf(b)) < 0;
    });
    return order;
}
