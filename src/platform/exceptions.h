// SPDX-License-Identifier: MIT
#pragma once

// Failures travel as exceptions that carry the text the user will read. Only the
// application's error box catches them (see app/errorbox.h).

#include <stdexcept>
#include <string>

// A failure with a message text, UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The silent failure: it ends the running command without any box.
class EAbort : public Exception {
public:
    EAbort() : Exception(std::string()) {}
};

// A failed file or folder operation, with the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, const std::string& message)
        : Exception(message), m_errorCode(errorCode)
    {
    }
    int errorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};
