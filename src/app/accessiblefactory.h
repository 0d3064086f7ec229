// SPDX-License-Identifier: MIT
#pragma once

// Makes the program's own controls known to assistive technology (screen
// readers): each library installs the interfaces of its own controls, kept
// beside them; the application itself answers with its windows and open menus.
// Controls built on a Qt control that already describes itself well (the
// lists, the drive box, the push button) keep Qt's own. Called once, right
// after the application object is made.
void installAccessibleInterfaces();
