// SPDX-License-Identifier: MIT
#pragma once

// Pixel checks on grabbed widgets. On a mismatch the actual and expected images
// are written beside the test binary so that a person can look at them.

#include <QImage>
#include <QString>

// Compares `actual` with `expected` pixel for pixel (RGB only). On a mismatch
// returns a description of the first differing pixel and saves both images as
// `<name>.actual.png` and `<name>.expected.png`; returns an empty string on a match.
QString compareImages(const QImage& actual, const QImage& expected, const QString& name);

// "(r, g, b)" of a pixel, for failure messages.
QString describePixel(const QImage& image, int x, int y);
