// SPDX-License-Identifier: MIT
#pragma once

// The user's thousands separator, read from the locale once when the program
// starts, before any window exists.

#include <QString>

// Reads the separator from the user's numeric locale setting and keeps it.
void readThousandsSeparator();

// The separator kept by readThousandsSeparator() or setThousandsSeparator():
// one character, or empty when the locale groups no digits. "," before either.
const QString& thousandsSeparator();

void setThousandsSeparator(const QString& separator);

// The separator for a raw setting in the multibyte encoding of the calling
// thread's locale: its first character; empty for an empty setting; "," when
// the setting does not start with a whole valid character.
QString separatorFromSetting(const char* setting);
