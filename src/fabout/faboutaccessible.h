// SPDX-License-Identifier: MIT
#pragma once

// Makes the About dialog and its drawn labels and bevel known to screen readers.
// Called once, at start-up.
void installAboutAccessibleInterfaces();
