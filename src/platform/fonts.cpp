// SPDX-License-Identifier: MIT
#include "platform/fonts.h"

void registerFontSubstitutes()
{
    // DejaVu Sans Condensed at 11 pixels measures 13 pixels high, like the original
    // face, and runs about as wide;
    // Liberation Serif shares Times New Roman's metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QStringLiteral("DejaVu Sans Condensed"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}

QFont pixelFont(const QString& family, int characterHeight)
{
    // Asking for the substitute by name spares the font database a failed lookup.
    QFont font(QFont::substitute(family));
    font.setPixelSize(characterHeight);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

QFont formFont()
{
    return pixelFont(QStringLiteral("MS Sans Serif"), 11);
}
