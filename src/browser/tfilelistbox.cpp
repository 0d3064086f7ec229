#include "browser/tfilelistbox.h"

TFileListBox::TFileListBox(QWidget* parent) : QListView(parent) {}
