// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class Bitmap;

// What a screen reader says of a picture shown by the preview or a glyph
// button: the name of its file and its size in pixels, or that there is none.
QString describePicture(const Bitmap* picture);
