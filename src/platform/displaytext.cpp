// SPDX-License-Identifier: MIT
#include "platform/displaytext.h"

#include <QChar>
#include <algorithm>
#include <cctype>

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kLineFeedMark = 0x23CE; // "⏎"

struct Decoded {
    char32_t code = kInvalid; // kInvalid: the byte at the position is no UTF-8
    qsizetype length = 1;
};

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The character that starts at `at`, read strictly: no overlong forms, no
// surrogates, nothing past U+10FFFF.
Decoded decodeAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    qsizetype length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    if (at + length > bytes.size()) {
        return {};
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(byte(i))) {
            return {};
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

// Whether a valid character is shown by the escapes of its bytes: it would
// not show, or would change how the rest of the name shows.
bool showsAsBytes(char32_t code)
{
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
        return code != '\n';
    }
    if (code == kLineFeedMark) {
        return true; // the mark stands for a line feed only
    }
    // Joiners stay: scripts and emoji need them to show as they should.
    return code != 0x200C && code != 0x200D && QChar::category(code) == QChar::Other_Format;
}

// Whether what `at` shows begins with a backslash, or with "x" and two
// hexadecimal digits: after a backslash of the name itself, either would make
// the two read as an escape.
bool startsLikeAnEscape(QByteArrayView bytes, qsizetype at)
{
    if (at >= bytes.size()) {
        return false;
    }
    const Decoded next = decodeAt(bytes, at);
    if (next.code == kInvalid || showsAsBytes(next.code) || next.code == '\\') {
        return true;
    }
    const auto isHex = [&](qsizetype i) {
        return i < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[i]));
    };
    return next.code == 'x' && isHex(at + 1) && isHex(at + 2);
}

void appendEscapes(QString& text, QByteArrayView bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += QLatin1String("\\x");
        text += QLatin1Char(kDigits[byte >> 4]);
        text += QLatin1Char(kDigits[byte & 0x0F]);
    }
}

} // namespace

QString displayText(QByteArrayView bytes)
{
    // Most names are printable ASCII without a backslash, shown as they are.
    const bool plain = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
    if (plain) {
        return QString::fromLatin1(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const Decoded next = decodeAt(bytes, at);
        if (next.code == kInvalid || showsAsBytes(next.code)) {
            appendEscapes(text, bytes.sliced(at, next.length));
        } else if (next.code == '\n') {
            text += QChar(kLineFeedMark);
        } else if (next.code == '\\' && startsLikeAnEscape(bytes, at + 1)) {
            text += QLatin1String("\\\\");
        } else if (QChar::requiresSurrogates(next.code)) {
            text += QChar(QChar::highSurrogate(next.code));
            text += QChar(QChar::lowSurrogate(next.code));
        } else {
            text += QChar(char16_t(next.code));
        }
        at += next.length;
    }
    return text;
}
