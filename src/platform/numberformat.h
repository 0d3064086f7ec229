// SPDX-License-Identifier: MIT
#pragma once

// Numbers written by a display pattern such as #,###" KB".

#include <QString>
#include <QStringView>

// Writes `value` by `pattern`. A pattern is built from:
//   #            a digit place; the digits stand where the first one is, and
//                the number of places neither cuts nor pads the number;
//   ,            anywhere among them: groups of three digits, counted from the
//                right, are divided by `separator` (no grouping when it is empty);
//   "..." '...'  text written as it stands;
// any other character is written as it stands. The value is rounded to a whole
// number, a half away from zero; a number that rounds to 0 writes no digit.
QString formatFloat(QStringView pattern, double value, const QString& separator);

// As above with the user's thousands separator.
QString formatFloat(QStringView pattern, double value);
