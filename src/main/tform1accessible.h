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
// screen reader speaks, ties the number box to the label beside it, and has
// the popup menu announced as it opens.
void nameControlsForListeners(TForm1& form);

// Lets a screen reader hear what each pick did: the file list's picked entry
// is described by what the preview and the buttons show since (the file, its
// size, the cells), or by the failure of the pick. The file list says so once
// its OnClick, the window's handler alone, is done.
void describePicksForListeners(TForm1& form);
