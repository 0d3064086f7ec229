// SPDX-License-Identifier: MIT
#include "platform/numberformat.h"

#include "platform/thousandsseparator.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// The digits of the whole number nearest to |value|, ties away from zero;
// empty for 0.
QString roundedDigits(double value)
{
    const double magnitude = std::fabs(value);
    double whole = std::floor(magnitude);
    // magnitude − floor(magnitude) is exact, so a half is seen as a half.
    if (magnitude - whole >= 0.5) {
        whole += 1;
    }
    // Zero has to leave here: to_chars would write "0", while formatFloat takes empty digits to
    // mean that neither number nor sign is written.
    if (whole == 0) {
        return QString();
    }
    std::array<char, 400> buffer{}; // the largest double has 309 digits
    // Fixed notation with precision 0 keeps exponents and a decimal point out. No terminating null
    // is written, so result.ptr marks the end.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole,
                                      std::chars_format::fixed, 0);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString grouped(const QString& digits, const QString& separator)
{
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype after = digits.size() - i - 1;
        text += digits[i];
        // With 1234567, 6 digits remain after the 1 and 3 after the 4, giving 1,234,567; the test
        // for after > 0 prevents a trailing separator.
        if (after > 0 && after % 3 == 0) {
            text += separator;
        }
    }
    return text;
}

} // namespace

QString formatFloat(QStringView pattern, double value, const QString& separator)
{
    bool grouping = false;
    QString before;
    QString after;
    bool seenDigitPlace = false;
    QChar quote;
    for (QChar c : pattern) {
        // Text between or behind digit places lands in `after`, so #,###" KB" leaves `before`
        // empty.
        QString& out = seenDigitPlace ? after : before;
        if (!quote.isNull()) {
            // Only the same mark closes a quote, so the other kind can stand inside it; an
            // unclosed quote makes the rest literal.
            if (c == quote) {
                quote = QChar();
            } else {
                out += c;
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'#') {
            seenDigitPlace = true;
        } else if (c == u',') {
            grouping = true;
        } else {
            out += c;
        }
    }
    if (!seenDigitPlace) {
        return before;
    }
    const QString digits = roundedDigits(value);
    QString number = grouping ? grouped(digits, separator) : digits;
    // Testing the digits keeps -0.4 from leaving a lone minus. The sign is added after grouping so
    // that it isn't counted as a digit.
    if (value < 0 && !digits.isEmpty()) {
        number.prepend(u'-');
    }
    return before + number + after;
}

QString formatFloat(QStringView pattern, double value)
{
    return formatFloat(pattern, value, thousandsSeparator());
}
