// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that leaves Enter and Return to its window, which decides by
// the modifiers held whether they press the default button. As the default
// button it is ringed by a one-pixel frame in the dark-shadow colour.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
