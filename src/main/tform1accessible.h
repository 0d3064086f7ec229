// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TForm1;

// The main window as a screen reader sees it: a frame named by its title.
class TForm1Accessible : public QAccessibleWidget {
public:
    explicit TForm1Accessible(TForm1* form);
};

// Gives the window's controls that show no caption of their own the names a
// screen reader speaks, and ties the number box to the label beside it.
void nameControlsForListeners(TForm1& form);
