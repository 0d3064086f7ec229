// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// A push button that leaves Enter and Return to its window, which decides by
// the modifiers held whether they press the default button.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
