// SPDX-License-Identifier: MIT
#pragma once

// Fonts by the names the window layouts use. The layouts name Windows fonts;
// registerFontSubstitutes() maps them onto metric-compatible fonts of this system.

#include <QFont>
#include <QString>

void registerFontSubstitutes();

// A font whose characters are `characterHeight` pixels high (the em size).
QFont pixelFont(const QString& family, int characterHeight);

// The font of both windows and every control that sets none of its own.
QFont formFont();
