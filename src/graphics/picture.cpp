// SPDX-License-Identifier: MIT
#include "graphics/picture.h"

#include "platform/exceptions.h"

#include <QFile>
#include <array>

namespace {

constexpr std::array<PictureKind, 4> kKinds{{
    {"wmf", "Metafiles", GraphicKind::Metafile},
    {"emf", "Enhanced Metafiles", GraphicKind::Metafile},
    {"ico", "Icons", GraphicKind::Icon},
    {"bmp", "Bitmaps", GraphicKind::Bitmap},
}};

} // namespace

std::span<const PictureKind> pictureKinds()
{
    return kKinds;
}

const PictureKind* findPictureKind(const QString& extension)
{
    for (auto row = kKinds.rbegin(); row != kKinds.rend(); ++row) {
        if (extension.compare(QLatin1String(row->extension), Qt::CaseInsensitive) == 0) {
            return &*row;
        }
    }
    return nullptr;
}

QString pictureFileExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/'))) {
        return QString();
    }
    return path.mid(dot + 1);
}

void Picture::LoadFromFile(const QByteArray& path, SharedDecode* shared)
{
    // Decoding keeps every "." and "/" in place, so the extension found in the
    // text is the one of the bytes.
    const QString extension = pictureFileExtension(QFile::decodeName(path));
    const PictureKind* kind = findPictureKind(extension);
    if (kind == nullptr) {
        throw Exception(
            QStringLiteral("Unknown picture file extension (.%1)").arg(extension).toStdString());
    }
    if (kind->kind != GraphicKind::Bitmap) {
        // Only bitmaps are ever listed for picking; the other kinds have no reader.
        throw Exception(QStringLiteral("%1 cannot be read (.%2)")
                            .arg(QLatin1String(kind->description), extension)
                            .toStdString());
    }
    auto graphic = std::make_unique<Bitmap>();
    graphic->LoadFromFile(path, shared);
    m_graphic = std::move(graphic);
    if (m_changed) {
        m_changed();
    }
}
