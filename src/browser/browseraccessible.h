// SPDX-License-Identifier: MIT
#pragma once

// Makes the drive box known to screen readers; the folder and file lists are Qt's views and
// describe themselves. Called once, at start-up.
void installBrowserAccessibleInterfaces();
