// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TSpeedButton;

// A glyph button as a screen reader sees it: a button that is pressed while it
// shows its pushed frame and, in a group, checked while it is down; its
// description names the glyph's file and cell count and, in a group, whether
// it is down. An enabled button can be pressed (and a grouped one toggled)
// without the mouse.
class TSpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit TSpeedButtonAccessible(TSpeedButton* button);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    TSpeedButton* button() const;
};
