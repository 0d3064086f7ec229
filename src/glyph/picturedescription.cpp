// SPDX-License-Identifier: MIT
#include "glyph/picturedescription.h"

#include "graphics/bitmap.h"

#include <QFile>
#include <QFileInfo>

QString describePicture(const Bitmap* picture)
{
    if (picture == nullptr || (picture->fileName().isEmpty() && picture->isEmpty())) {
        return QStringLiteral("Resim yok");
    }
    const QString size =
        picture->isEmpty()
            ? QStringLiteral("boş resim")
            : QStringLiteral("%1 × %2 piksel").arg(picture->width()).arg(picture->height());
    if (picture->fileName().isEmpty()) {
        return size;
    }
    // The name only: the folder is what the folder list already says.
    const QString name = QFileInfo(QFile::decodeName(picture->fileName())).fileName();
    return QStringLiteral("%1, %2").arg(name, size);
}
