// SPDX-License-Identifier: MIT
#pragma once

// A replacement put in place of some process-wide state for the life of a
// scope, and the state that was there put back at its end: how every test
// swaps a global (the error box, the folder check, the machine queries, the
// separator, the current folder, an environment variable).

#include <QByteArray>
#include <QDir>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
class ScopedReplacement {
public:
    // Puts its argument in place and returns what was there.
    using Exchange = std::function<T(T)>;

    ScopedReplacement(Exchange exchange, T replacement)
        : m_exchange(std::move(exchange)), m_previous(m_exchange(std::move(replacement)))
    {
    }
    ~ScopedReplacement() { m_exchange(std::move(m_previous)); }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

private:
    Exchange m_exchange;
    T m_previous;
};

// For a setter that returns what it replaced, such as setFolderCheck.
template <typename T>
[[nodiscard]] ScopedReplacement<T> replaceFor(T (*exchange)(T), std::type_identity_t<T> replacement)
{
    return ScopedReplacement<T>(exchange, std::move(replacement));
}

// For state that has a getter and a setter, such as the thousands separator.
template <typename Get, typename Set>
[[nodiscard]] auto replaceFor(Get get, Set set, std::decay_t<std::invoke_result_t<Get>> replacement)
{
    using T = std::decay_t<std::invoke_result_t<Get>>;
    return ScopedReplacement<T>(
        [get, set](T value) {
            T previous = get();
            set(std::move(value));
            return previous;
        },
        std::move(replacement));
}

// The process's current folder.
[[nodiscard]] inline ScopedReplacement<QString> currentFolderFor(const QString& folder)
{
    return replaceFor(&QDir::currentPath, &QDir::setCurrent, folder);
}

// The environment variable `name`: set to `value`, or unset for none.
[[nodiscard]] inline ScopedReplacement<std::optional<QByteArray>>
environmentFor(const char* name, std::optional<QByteArray> value)
{
    return ScopedReplacement<std::optional<QByteArray>>(
        [name](std::optional<QByteArray> replacement) {
            std::optional<QByteArray> previous;
            if (qEnvironmentVariableIsSet(name)) {
                previous = qgetenv(name);
            }
            if (replacement) {
                qputenv(name, *replacement);
            } else {
                qunsetenv(name);
            }
            return previous;
        },
        std::move(value));
}
