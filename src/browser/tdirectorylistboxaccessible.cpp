// SPDX-License-Identifier: MIT
#include "browser/tdirectorylistboxaccessible.h"

// Turns a row's kind alone into a Turkish phrase; the folder list's constructor hands this
// function to its model as the describer.
QString describeFolderRow(const TDirectoryListBox::Row& row)
{
    switch (row.kind) {
    case TDirectoryListBox::RowKind::Open:
        return QStringLiteral("üst klasör");
    case TDirectoryListBox::RowKind::Current:
        return QStringLiteral("geçerli klasör");
    case TDirectoryListBox::RowKind::Closed:
        break;
    }
    return QStringLiteral("alt klasör");
}
