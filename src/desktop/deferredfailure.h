// SPDX-License-Identifier: MIT
#pragma once

#include <exception>

// Raises `failure` again from the event loop once the current call has returned,
// so that it reaches the error box from a clean place. Used where an exception
// must not unwind through Qt, above all while painting.
void raiseLater(std::exception_ptr failure);
