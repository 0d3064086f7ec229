// SPDX-License-Identifier: MIT
#pragma once

// The colours and glyph strips the glyph tests draw with, and the pixels they
// expect in what comes out.

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPoint>
#include <QSize>

constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kGray = 0xff808080u;
constexpr QRgb kBlack = 0xff000000u;
constexpr QRgb kRed = 0xffff0000u;
constexpr QRgb kBlue = 0xff0000ffu;
constexpr QRgb kTeal = 0xff008080u;

// The button colours the tests run with, each unlike the fixed colours above
// so that a pixel tells where it came from.
constexpr QRgb kFace = qRgb(212, 208, 200);
constexpr QRgb kHighlight = qRgb(250, 250, 240);
constexpr QRgb kShadow = qRgb(100, 100, 90);

// A colour of its own for every strip pixel, so that a picture pixel tells
// which strip pixel it came from.
inline QRgb distinct(int x, int y)
{
    return qRgb(x + 1, 100 + y, 200);
}

// A strip of `size` whose pixel at (x, y) is `pixelAt(x, y)`.
template <typename PixelAt>
QImage stripOf(QSize size, PixelAt pixelAt)
{
    QImage strip(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            strip.setPixel(x, y, pixelAt(x, y));
        }
    }
    return strip;
}

inline QImage distinctStrip(QSize size)
{
    return stripOf(size, distinct);
}

// A strip in `colour` but for the pixels listed.
inline QImage filled(QSize size, QRgb colour, const QList<QPair<QPoint, QRgb>>& pixels = {})
{
    QImage strip(size, QImage::Format_RGB32);
    strip.fill(colour);
    for (const auto& [at, value] : pixels) {
        strip.setPixel(at, value);
    }
    return strip;
}

// A pixel that a test expects, for its data tables.
struct Pixel {
    QPoint at;
    QRgb rgb;
};

Q_DECLARE_METATYPE(Pixel)
