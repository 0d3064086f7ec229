// SPDX-License-Identifier: MIT
#include "browser/pictures.h"

#include <QBitmap>
#include <QImage>
#include <array>

// Compiled in, so that no image reader has to be found when a list first paints.
#include "pictures/cdrom.xpm"
#include "pictures/closedfolder.xpm"
#include "pictures/currentfolder.xpm"
#include "pictures/floppy.xpm"
#include "pictures/hard.xpm"
#include "pictures/network.xpm"
#include "pictures/openfolder.xpm"
#include "pictures/ram.xpm"

namespace {

// In the order of BrowserPicture.
const std::array kPictures = {
    floppy_xpm, hard_xpm,       network_xpm,       cdrom_xpm,
    ram_xpm,    openfolder_xpm, currentfolder_xpm, closedfolder_xpm,
};

// Every pixel of the bottom-left pixel's colour becomes transparent, wherever it lies in the
// picture, so the artwork can't use that colour inside its shape. An image that fails to parse
// gives a null pixmap.
QPixmap transparentPixmap(const char* const* xpm)
{
    const QImage image(xpm);
    if (image.isNull()) {
        return QPixmap();
    }
    const QRgb transparent = image.pixel(0, image.height() - 1);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

// All pictures are built together on the first call, which must come after the QGuiApplication
// exists, since a QPixmap needs one. The enum value is the index into kPictures, so both lists
// must change together; at() throws for a value past the end.
const QPixmap& browserPicture(BrowserPicture picture)
{
    static const std::array<QPixmap, kPictures.size()> pixmaps = [] {
        std::array<QPixmap, kPictures.size()> loaded;
        for (size_t i = 0; i < kPictures.size(); ++i) {
            loaded[i] = transparentPixmap(kPictures[i]);
        }
        return loaded;
    }();
    return pixmaps.at(static_cast<size_t>(picture));
}
