// SPDX-License-Identifier: MIT
#pragma once

// Failed file and folder operations reach the user as an I/O failure: a code
// and a fixed English text chosen by it. System error numbers are mapped onto
// those codes here, in one table.

#include "platform/exceptions.h"

#include <string>

// The code of a drive that is not ready: no medium, or a volume that does not
// answer.
inline constexpr int kNotReadyCode = 21;

// The text of I/O failure `code`; codes without a text of their own read
// "I/O error <code>".
std::string inOutErrorText(int code);

// The I/O failure code for system error number `systemError` (errno), or 0
// when the number has no code of its own.
int inOutErrorCode(int systemError);

// The failure for system error number `systemError`. A number without a code
// of its own keeps its value and reads "I/O error <number>", even where that
// value equals one of the codes above (EIO is 5, not "File access denied").
EInOutError inOutError(int systemError);

// The failure of a volume that does not answer: "I/O error 21".
EInOutError volumeNotReady();
