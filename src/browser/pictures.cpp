#include "browser/pictures.h"

#include <QBitmap>
#include <QImage>
#include <array>

// The resources live in this static library, so they must be registered by
// name before first use.
static void initBrowserPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace {

constexpr std::array kFiles = {
    ":/browser/floppy.xpm",        ":/browser/hard.xpm",         ":/browser/network.xpm",
    ":/browser/cdrom.xpm",         ":/browser/ram.xpm",          ":/browser/openfolder.xpm",
    ":/browser/currentfolder.xpm", ":/browser/closedfolder.xpm",
};

QPixmap transparentPixmap(const char* file)
{
    const QImage image(QString::fromLatin1(file));
    if (image.isNull()) {
        return QPixmap();
    }
    const QRgb transparent = image.pixel(0, image.height() - 1);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

const QPixmap& browserPicture(BrowserPicture picture)
{
    static const std::array<QPixmap, kFiles.size()> pixmaps = [] {
        initBrowserPictures();
        std::array<QPixmap, kFiles.size()> loaded;
        for (size_t i = 0; i < kFiles.size(); ++i) {
            loaded[i] = transparentPixmap(kFiles[i]);
        }
        return loaded;
    }();
    return pixmaps.at(static_cast<size_t>(picture));
}
