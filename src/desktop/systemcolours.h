// SPDX-License-Identifier: MIT
#pragma once

// The colour roles of the system colour scheme, resolved from a palette at the
// moment they are used, and the fixed colours the windows name.

#include <QColor>
#include <QPalette>

inline QColor clBtnFace(const QPalette& palette)
{
    return palette.color(QPalette::Button);
}
inline QColor clBtnHighlight(const QPalette& palette)
{
    return palette.color(QPalette::Light);
}
inline QColor clBtnShadow(const QPalette& palette)
{
    return palette.color(QPalette::Dark);
}
inline QColor clWindowText(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

inline const QColor clWhite{255, 255, 255};
inline const QColor clGray{128, 128, 128};
inline const QColor clBlack{0, 0, 0};
inline const QColor clBlue{0, 0, 255};
inline const QColor clLime{0, 255, 0};
