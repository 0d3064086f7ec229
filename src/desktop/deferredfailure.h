// SPDX-License-Identifier: MIT
#pragma once

#include <exception>

// Reports `failure` from the event loop once the current call has returned, so
// that the error box opens from a clean place. Used where a failure is caught
// inside Qt's own work, above all while painting, where no nested event loop
// may run.
void reportLater(std::exception_ptr failure);
