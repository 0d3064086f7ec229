#include "browser/tdirectorylistbox.h"

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListView(parent) {}
