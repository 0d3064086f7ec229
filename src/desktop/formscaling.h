// SPDX-License-Identifier: MIT
#pragma once

// Window layouts are stored in pixels for a 96-pixels-per-inch screen on which
// the text "0" of the window font measures 13 pixels high. When a window is
// built on a screen that differs, its font and then its controls are scaled once.

#include <QFont>
#include <QList>

class QWidget;

constexpr int kDesignPixelsPerInch = 96;
constexpr int kDesignTextHeight = 13;

// `value` × `numerator` / `denominator`, rounded to the nearest whole number.
int scaleRounded(int value, int numerator, int denominator);

// The window font adjusted to the screen's pixels per inch.
QFont fontForScreen(const QFont& designFont, int screenPixelsPerInch);

// The window font adjusted to the primary screen's pixels per inch.
QFont fontForPrimaryScreen(const QFont& designFont);

// The height of the text "0" in `font`.
int measuredTextHeight(const QFont& font);

// Multiplies the place and size of every control, and the size of every font a
// control sets for itself, by measured / 13. Nothing happens when they agree.
void scaleControls(const QList<QWidget*>& controls, int measuredHeight);
