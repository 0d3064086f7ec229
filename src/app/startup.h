#pragma once

class OlvirtaApplication;
class QString;

// Builds the windows in their order, runs the event loop and returns the exit
// code. A failure outside a window's creation handler escapes to the caller.
int runOlvirta(OlvirtaApplication& app);

// Reports a failure during start-up in a box of its own; the process then ends
// with exit code 1.
void reportStartupFailure(const QString& message);
