// SPDX-License-Identifier: MIT
#include "platform/thousandsseparator.h"

#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>

namespace {

const QString kFallback = QStringLiteral(",");

QString& kept()
{
    static QString separator = kFallback;
    return separator;
}

} // namespace

QString separatorFromSetting(const char* setting)
{
    const std::size_t length = std::strlen(setting);
    if (length == 0) {
        return QString();
    }
    // A zeroed state starts the conversion afresh, independent of earlier calls.
    std::mbstate_t state{};
    wchar_t first = 0;
    const std::size_t used = std::mbrtowc(&first, setting, length, &state);
    // The two casts are mbrtowc's results for an invalid sequence and for one cut short; 0 means a
    // null character.
    if (used == 0 || used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
        return kFallback;
    }
    const auto code = static_cast<char32_t>(first);
    return QString::fromUcs4(&code, 1);
}

void readThousandsSeparator()
{
    // The user's own setting from the environment, whatever the process-wide
    // locale happens to be; LC_CTYPE tells how its bytes are encoded.
    const locale_t user = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr)) {
        kept() = kFallback;
        return;
    }
    // mbrtowc decodes by the calling thread's locale, so `user` must be in force during the
    // conversion. The previous locale returns before `user` is freed, and by then the separator
    // has been copied into a QString.
    const locale_t previous = uselocale(user);
    kept() = separatorFromSetting(nl_langinfo_l(THOUSEP, user));
    uselocale(previous);
    freelocale(user);
}

const QString& thousandsSeparator()
{
    // The reference is to the kept string itself, so a later set or read changes what its holder
    // sees.
    return kept();
}

void setThousandsSeparator(const QString& separator)
{
    kept() = separator;
}
