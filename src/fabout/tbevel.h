// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/frames.h"

#include <QWidget>

// A box-shaped bevel: a one-pixel 3-D frame along its edges and nothing else.
class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr, BevelCut style = BevelCut::Lowered);

    void setStyle(BevelCut style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelCut m_style;
};
