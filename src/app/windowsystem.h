// SPDX-License-Identifier: MIT
#pragma once

// What has to happen around the application object's connection to the window
// system: settings that must be in place before it connects, and a plain
// message instead of an abort when no display can be opened.

// Call right before the application object is constructed. Until
// endWindowSystemConnection(), Qt's messages are held back; should Qt find no
// usable window system, one line naming the display goes to standard error and
// the process ends with exit code 1.
void beginWindowSystemConnection();

// Call once the application object stands: hands the held messages on.
void endWindowSystemConnection();
