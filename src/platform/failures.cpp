// SPDX-License-Identifier: MIT
#include "platform/failures.h"

#include <QtGlobal>

namespace {

// Before the application hands in its error box (tools, benchmarks).
void logFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("a failure without a message");
    }
}

FailureReporter& reporter()
{
    // Built on first use, so even a call made while other static objects are being set up finds a
    // reporter.
    static FailureReporter current = logFailure;
    return current;
}

} // namespace

FailureReporter setFailureReporter(FailureReporter replacement)
{
    FailureReporter previous = std::move(reporter());
    // An empty reporter is never stored: calling one throws std::bad_function_call, which would
    // end the program in reportFailure, as it is noexcept.
    reporter() = replacement ? std::move(replacement) : FailureReporter(logFailure);
    return previous;
}

void reportFailure(std::exception_ptr failure) noexcept
{
    reporter()(std::move(failure));
}
