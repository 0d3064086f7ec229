// SPDX-License-Identifier: MIT
#pragma once

#include "browser/tdirectorylistbox.h"

#include <QString>

// What a screen reader says of a row of the folder list besides its name: a
// folder on the way down to the current one, the current one, or one below it.
// The picture tells a sighted user; Qt's own list shows the rest.
QString describeFolderRow(const TDirectoryListBox::Row& row);
