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

// `font`, narrowed just enough that `text` is at most `width` pixels wide; as
// it is when the text already fits. Family, size and style stay.
QFont fontFittedToWidth(const QFont& font, const QString& text, int width);
