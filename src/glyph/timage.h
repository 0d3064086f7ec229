// SPDX-License-Identifier: MIT
#pragma once

#include "graphics/picture.h"

#include <QWidget>

// The preview image: draws its picture one bitmap pixel on one screen pixel from
// its top-left corner, never scaled, centred or transparent; what lies beyond its
// area is cut off. It paints no background of its own, so where the picture is
// smaller, or there is none, its parent shows through.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture shown; every change of it repaints the whole image.
    ::Picture& Picture() { return m_picture; }
    const ::Picture& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ::Picture m_picture;
};
