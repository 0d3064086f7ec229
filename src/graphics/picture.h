// SPDX-License-Identifier: MIT
#pragma once

// The preview's picture: at most one graphic, chosen by the file's extension
// through the table of picture kinds and read by that kind's reader.

#include "graphics/bitmap.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>

enum class GraphicKind { Metafile, Icon, Bitmap };

struct PictureKind {
    const char* extension; // lower case, without the dot
    const char* description;
    GraphicKind kind;
};

// The registered kinds, in the order of registration.
std::span<const PictureKind> pictureKinds();

// The kind registered for `extension`, regardless of letter case; the one
// registered last wins. nullptr when none is.
const PictureKind* findPictureKind(const QString& extension);

// The characters after the last "." of `path` when that comes after the last
// "/"; otherwise empty.
QString pictureFileExtension(const QString& path);

class Picture {
public:
    // The graphic shown; nullptr until the first successful load.
    const Bitmap* graphic() const { return m_graphic.get(); }

    // Reads `path` (bytes, as the system stores the name) into a new graphic of
    // the kind its extension names. On success the new graphic replaces the
    // previous one and the change handler runs; a failure throws and leaves the
    // picture as it was. `shared` as for Bitmap::LoadFromFile.
    void LoadFromFile(const QByteArray& path, SharedDecode* shared = nullptr);

    // Called after every change of the graphic.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    const std::function<void()>& changeHandler() const { return m_changed; }

private:
    std::unique_ptr<Bitmap> m_graphic;
    std::function<void()> m_changed;
};
