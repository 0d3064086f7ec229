// SPDX-License-Identifier: MIT
#pragma once

// Names and paths are bytes on this system, in whatever encoding the medium
// was written with. They are kept as bytes from listing to opening and turned
// into text only to be shown.

#include <QByteArrayView>
#include <QString>

// A name or path as the user reads it, so that two names that differ show
// differently:
// - bytes that are no UTF-8, control characters, and characters that do not
//   show or that turn the text around (format characters such as the bidi
//   overrides) show as "\xFF", one escape per byte;
// - a line feed shows as "⏎" (and a "⏎" of the name itself as its bytes);
// - a backslash shows as "\\" where it would otherwise read as the start of
//   one of these escapes.
// For display only; a path is never made back from this text.
QString displayText(QByteArrayView bytes);
