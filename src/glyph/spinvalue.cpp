// SPDX-License-Identifier: MIT
#include "glyph/spinvalue.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Turns typed text into a 32-bit integer and limits values to a range. parseSpinText skips leading
// spaces, then hands the rest to the hexadecimal or the decimal reader depending on a leading "$".
// Each reader reports failure through its result and sets the value only on success, so bad text
// ends in the fallback.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

bool parseHex(QStringView digits, int& value)
{
    // Eight digits fill the 32 bits; a ninth would push the first one out.
    if (digits.isEmpty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t bits = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0) {
            return false;
        }
        bits = bits << 4 | static_cast<std::uint32_t>(d);
    }
    // The bits are taken as two's complement: "$FFFFFFFF" reads as -1.
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool parseDecimal(QStringView text, int& value)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) {
        return false;
    }
    long long magnitude = 0;
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return false;
        }
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Tested after each digit, so a long run of digits cannot overflow the sum. The limit is
        // one above the largest int to let -2147483648 through; without the minus sign that
        // magnitude is refused below.
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

} // namespace

int parseSpinText(const QString& text, int fallback)
{
    QStringView rest(text);
    // Only leading spaces are skipped; a trailing one fails as a non-digit.
    while (!rest.isEmpty() && rest.front() == u' ') {
        rest = rest.mid(1);
    }
    int value = 0;
    const bool ok = !rest.isEmpty() && rest.front() == u'$' ? parseHex(rest.mid(1), value)
                                                            : parseDecimal(rest, value);
    return ok ? value : fallback;
}

int clampSpinValue(long long value, int minimum, int maximum)
{
    // Equal bounds mean no range, so only the limits of int apply: 500 with bounds 0 and 0 stays
    // 500.
    if (minimum == maximum) {
        return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }
    return static_cast<int>(std::clamp<long long>(value, minimum, maximum));
}
