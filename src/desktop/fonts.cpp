// SPDX-License-Identifier: MIT
#include "desktop/fonts.h"

#include <QFontMetrics>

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

QFont fontFittedToWidth(const QFont& font, const QString& text, int width)
{
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural <= width || width <= 0) {
        return font;
    }
    // Narrower letters rather than a smaller size or tighter spacing keep the
    // face's look. Advances round to whole pixels, so the first estimate may
    // still be a pixel too wide.
    QFont fitted = font;
    for (int stretch = 100 * width / natural; stretch > 1; --stretch) {
        fitted.setStretch(stretch);
        if (QFontMetrics(fitted).horizontalAdvance(text) <= width) {
            break;
        }
    }
    return fitted;
}
