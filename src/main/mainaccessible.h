// SPDX-License-Identifier: MIT
#pragma once

// Makes the main window, its panel and its group box known to screen readers.
// Called once, at start-up.
void installMainAccessibleInterfaces();
