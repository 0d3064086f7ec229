// SPDX-License-Identifier: MIT
#include "browser/nameorder.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unicode/ucol.h>

namespace {

// A sort key takes about a byte per character of its name, plus a few.
constexpr size_t kTypicalKeyBytes = 32;

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The collator QCollator makes for `locale` without regard to case, or none
// for the C locale (and, should ICU refuse it, for any other).
UCollator* openCollator(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return nullptr;
    }
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status); // case is ignored
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    return sign(a.compare(b));
}

} // namespace

void NameOrder::CloseCollator::operator()(UCollator* collator) const
{
    ucol_close(collator);
}

NameOrder::NameOrder() : m_collator(openCollator(QLocale().collation())) {}

NameOrder::~NameOrder() = default;

int NameOrder::Keys::compare(uint32_t a, uint32_t b) const
{
    const uint32_t aStart = a == 0 ? 0 : m_ends[a - 1];
    const uint32_t bStart = b == 0 ? 0 : m_ends[b - 1];
    const size_t aLength = m_ends[a] - aStart;
    const size_t bLength = m_ends[b] - bStart;
    if (const int order =
            std::memcmp(m_bytes.get() + aStart, m_bytes.get() + bStart, std::min(aLength, bLength));
        order != 0) {
        return sign(order);
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

void NameOrder::appendKey(const QString& text, Keys& keys) const
{
    // Room for `wanted` bytes more at the end of the buffer.
    auto reserve = [&keys](size_t wanted) {
        if (keys.m_used + wanted <= keys.m_capacity) {
            return;
        }
        const size_t capacity = std::max(keys.m_capacity * 2, keys.m_used + wanted);
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (keys.m_used > 0) {
            std::memcpy(bytes.get(), keys.m_bytes.get(), keys.m_used);
        }
        keys.m_bytes = std::move(bytes);
        keys.m_capacity = capacity;
    };
    if (!m_collator) {
        const QByteArray folded = text.toCaseFolded().toUtf8();
        reserve(size_t(folded.size()));
        if (!folded.isEmpty()) {
            std::memcpy(keys.m_bytes.get() + keys.m_used, folded.constData(),
                        size_t(folded.size()));
        }
        keys.m_used += size_t(folded.size());
    } else {
        // A key is about as long as its text; when the room left is too
        // small, ICU says how much it needs.
        const auto* characters = reinterpret_cast<const UChar*>(text.utf16());
        const auto length = int32_t(text.size());
        size_t wanted = size_t(length) * 2 + 16;
        for (;;) {
            reserve(wanted);
            const size_t room = std::min<size_t>(keys.m_capacity - keys.m_used, INT32_MAX);
            const int32_t size = ucol_getSortKey(m_collator.get(), characters, length,
                                                 keys.m_bytes.get() + keys.m_used, int32_t(room));
            if (size_t(size) <= room) {
                keys.m_used += size_t(size);
                break;
            }
            wanted = size_t(size);
        }
    }
    keys.m_ends.push_back(uint32_t(keys.m_used));
}

NameOrder::Keys NameOrder::keysOf(size_t count,
                                  const std::function<QString(uint32_t)>& textOf) const
{
    Keys keys;
    keys.m_ends.reserve(count);
    // Room for keys of the length most names give; the pages that no key
    // reaches are never touched, and a longer run of keys grows the buffer.
    keys.m_capacity = count * kTypicalKeyBytes;
    keys.m_bytes = std::make_unique_for_overwrite<uint8_t[]>(keys.m_capacity);
    for (uint32_t i = 0; i < count; ++i) {
        appendKey(textOf(i), keys);
    }
    return keys;
}

int NameOrder::compare(const QString& aText, QByteArrayView aBytes, const QString& bText,
                       QByteArrayView bBytes) const
{
    const QString* texts[] = {&aText, &bText};
    const Keys keys = keysOf(2, [&texts](uint32_t i) { return *texts[i]; });
    if (const int order = keys.compare(0, 1); order != 0) {
        return order;
    }
    return compareBytes(aBytes, bBytes);
}

std::vector<uint32_t>
NameOrder::sorted(size_t count, const std::function<QString(uint32_t)>& textOf,
                  const std::function<QByteArrayView(uint32_t)>& bytesOf) const
{
    const Keys keys = keysOf(count, textOf);
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (const int c = keys.compare(a, b); c != 0) {
            return c < 0;
        }
        return compareBytes(bytesOf(a), bytesOf(b)) < 0;
    });
    return order;
}
