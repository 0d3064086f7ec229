// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class OlvirtaApplication;

// Builds the windows in their order, runs the event loop and returns the exit
// code. A failure outside a window's creation handler escapes to the caller.
int runOlvirta(OlvirtaApplication& app);

// Runs `start` and returns its exit code; a failure that escapes it is shown in
// a box captioned "Application Error" and gives exit code 1.
int exitCodeOfStartup(const std::function<int()>& start);
