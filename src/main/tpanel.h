// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A panel framed by a raised outer and a lowered inner bevel, one pixel each,
// filled with the button face.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
