// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Reads the text of a number box as a signed 32-bit integer: optional leading
// spaces, then an optional sign and decimal digits, or "$" and one to eight
// hexadecimal digits that give the 32 bits directly. Any other text, or a decimal
// number outside the 32-bit range, reads as `fallback`.
int parseSpinText(const QString& text, int fallback);

// `value` limited to minimum..maximum; unchanged when the two are equal.
int clampSpinValue(long long value, int minimum, int maximum);
