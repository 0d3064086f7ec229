// SPDX-License-Identifier: MIT
#include "desktop/formscaling.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int scaleRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

QFont fontForScreen(const QFont& designFont, int screenPixelsPerInch)
{
    QFont font = designFont;
    if (screenPixelsPerInch != kDesignPixelsPerInch && designFont.pixelSize() > 0) {
        font.setPixelSize(
            scaleRounded(designFont.pixelSize(), screenPixelsPerInch, kDesignPixelsPerInch));
    }
    return font;
}

QFont fontForPrimaryScreen(const QFont& designFont)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return fontForScreen(designFont, screen != nullptr ? qRound(screen->logicalDotsPerInch())
                                                       : kDesignPixelsPerInch);
}

int measuredTextHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

void scaleControls(const QList<QWidget*>& controls, int measuredHeight)
{
    if (measuredHeight == kDesignTextHeight) {
        return;
    }
    const auto scale = [measuredHeight](int v) {
        return scaleRounded(v, measuredHeight, kDesignTextHeight);
    };
    for (QWidget* control : controls) {
        const QRect g = control->geometry();
        control->setGeometry(scale(g.x()), scale(g.y()), scale(g.width()), scale(g.height()));
        if (control->testAttribute(Qt::WA_SetFont) && control->font().pixelSize() > 0) {
            QFont font = control->font();
            font.setPixelSize(scale(font.pixelSize()));
            control->setFont(font);
        }
    }
}
