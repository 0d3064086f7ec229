// SPDX-License-Identifier: MIT
#pragma once

// What has to happen around the application object's connection to the window
// system: settings that must be in place before it connects, and a plain
// message instead of an abort when no display can be opened.

#include <QByteArray>

// The window system to ask Qt for, or nothing to leave the choice to Qt (or to
// the user, who chose one in QT_QPA_PLATFORM). From the values of
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY: the environment alone chooses,
// as the program reads no command line.
QByteArray platformToAskFor(const QByteArray& platformVariable, const QByteArray& display,
                            const QByteArray& waylandDisplay);

// Call right before the application object is constructed.
// It settles the window system first (platformToAskFor). Until
// endWindowSystemConnection(), Qt's messages are held back; should Qt find no
// usable window system, one line naming the display goes to standard error and
// the process ends with exit code 1.
void beginWindowSystemConnection();

// Call once the application object stands: hands the held messages on.
void endWindowSystemConnection();

// Call once the event loop has returned and the windows are gone, with the exit
// code. Where Qt's own teardown of the window system can hang (Wayland), it
// flushes standard output and standard error and ends the process with that
// code; elsewhere it returns, and the application object is destroyed as usual.
void endBeforeWindowSystemTeardown(int exitCode);
