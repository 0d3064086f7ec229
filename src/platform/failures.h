// SPDX-License-Identifier: MIT
#pragma once

// Where a failure goes once it has ended a user's command: to the one error
// box, which the application hands in when it starts. Qt's code is not
// exception-safe, so a failure must never unwind through its event delivery,
// a signal or its painting. Our code catches it in its own frames, where it
// calls a handler (OnClick, OnChange, a menu command, the drive box's choice)
// or at the top of its own event handler, and reports it here; the event then
// returns to Qt as usual.

#include <exception>
#include <functional>
#include <utility>

using FailureReporter = std::function<void(std::exception_ptr failure)>;

// Replaces the reporter; returns the one it replaces (an empty one restores
// the first, which writes the message to the log).
FailureReporter setFailureReporter(FailureReporter reporter);

// Hands `failure` to the reporter.
void reportFailure(std::exception_ptr failure) noexcept;

// Runs `step`. A failure it throws ends it there and is reported; returns
// whether it ran to its end.
template <typename Step>
bool runReportingFailure(Step&& step) noexcept
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
}
