// SPDX-License-Identifier: MIT
#pragma once

// The small pictures of the drive box and the folder list: our own 16-colour
// artwork, drive pictures 16 × 11, folder pictures 16 × 15. The colour of each
// picture's bottom-left pixel is transparent.

#include <QPixmap>

enum class BrowserPicture {
    Floppy,
    Hard,
    Network,
    CdRom,
    Ram,
    OpenFolder,
    CurrentFolder,
    ClosedFolder,
};

// The picture with its transparent colour masked out; loaded once.
const QPixmap& browserPicture(BrowserPicture picture);
