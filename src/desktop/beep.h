// SPDX-License-Identifier: MIT
#pragma once

// The system's default beep, for input that a control refuses.
void beep();

// How many times the program has beeped so far (for tests).
int beepCount();
