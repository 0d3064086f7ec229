// SPDX-License-Identifier: MIT
#pragma once

#include "platform/failures.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The one place where failures reach the user. Every exception that ends an
// event handler, a menu command or a window's creation handler ends here, caught
// in our own frames (platform/failures.h): the message is shown in a box
// captioned with the application title and the program goes on.
class ErrorBox {
public:
    using Presenter = std::function<void(const QString& caption, const QString& text)>;

    // Shows `failure`, or nothing when it is the silent kind. Any mouse grab is
    // released first.
    static void report(std::exception_ptr failure);

    // Runs `step` and reports its failure, if any, as every handler's failure
    // is reported (the application makes this box the reporter).
    template <typename Step>
    static void guard(Step&& step)
    {
        runReportingFailure(std::forward<Step>(step));
    }

    // The message of a failure as its exception carries it.
    static QString messageOf(std::exception_ptr failure);

    // The text shown for `message`: a full stop is appended when the last
    // character's code is above that of ".".
    static QString textFor(const QString& message);

    // Replaces how the box is shown (tests record instead of opening a modal
    // box); returns the presenter it replaces.
    static Presenter setPresenter(Presenter presenter);
};
