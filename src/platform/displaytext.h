// SPDX-License-Identifier: MIT
#pragma once

// Names and paths are bytes on this system, in whatever encoding the medium
// was written with. They are kept as bytes from listing to opening and turned
// into text only to be shown.

#include <QByteArrayView>
#include <QString>

// A name or path as the user reads it: bytes that are no UTF-8 show as U+FFFD.
// For display only; a path is never made back from this text.
QString displayText(QByteArrayView bytes);
