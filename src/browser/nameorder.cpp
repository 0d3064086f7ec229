// SPDX-License-Identifier: MIT
#include "browser/nameorder.h"

#include <QLocale>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

char32_t nextCodePoint(QStringView text, qsizetype& at)
{
    const QChar unit = text[at++];
    if (unit.isHighSurrogate() && at < text.size() && text[at].isLowSurrogate()) {
        return QChar::surrogateToUcs4(unit, text[at++]);
    }
    return unit.unicode();
}

// The C locale's order without regard to case: code points after case
// folding, as QCollator's sort keys of the folded texts give it (its own
// compare goes by UTF-16 units, which puts characters beyond U+FFFF early).
int compareFolded(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = QChar::toCaseFolded(nextCodePoint(a, i));
        const char32_t y = QChar::toCaseFolded(nextCodePoint(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return i < a.size() ? 1 : (j < b.size() ? -1 : 0);
}

} // namespace

NameOrder::NameOrder()
    : m_collator(QLocale().collation()), m_cLocale(m_collator.locale().language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int NameOrder::compare(const QString& aText, QByteArrayView aBytes, const QString& bText,
                       QByteArrayView bBytes) const
{
    const int byText = m_cLocale ? compareFolded(aText, bText) : m_collator.compare(aText, bText);
    if (const int order = sign(byText); order != 0) {
        return order;
    }
    return sign(aBytes.compare(bBytes));
}

std::vector<uint32_t>
NameOrder::sorted(size_t count, const std::function<QString(uint32_t)>& textOf,
                  const std::function<QByteArrayView(uint32_t)>& bytesOf) const
{
    struct Named {
        uint32_t index;
        QString text;
    };
    std::vector<Named> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        names.push_back({i, textOf(i)});
    }
    sort(
        names, [](const Named& named) -> const QString& { return named.text; },
        [&bytesOf](const Named& named) { return bytesOf(named.index); });
    std::vector<uint32_t> order;
    order.reserve(count);
    for (const Named& named : names) {
        order.push_back(named.index);
    }
    return order;
}
