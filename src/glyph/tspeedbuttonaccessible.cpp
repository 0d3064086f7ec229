// SPDX-License-Identifier: MIT
#include "glyph/tspeedbuttonaccessible.h"

#include "glyph/picturedescription.h"
#include "glyph/tspeedbutton.h"

TSpeedButtonAccessible::TSpeedButtonAccessible(TSpeedButton* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

TSpeedButton* TSpeedButtonAccessible::button() const
{
    return static_cast<TSpeedButton*>(widget());
}

QAccessible::State TSpeedButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // A disabled button is drawn raised whatever it was before.
    state.pressed = button()->isPushed();
    state.checkable = button()->GroupIndex() != 0;
    state.checked = state.checkable && button()->Down();
    return state;
}

QString TSpeedButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description && button()->accessibleDescription().isEmpty()) {
        QString description = QStringLiteral("%1, %2 hücre")
                                  .arg(describePicture(&button()->Glyph()))
                                  .arg(button()->NumGlyphs());
        // Screen readers say a push button's states only when it takes the
        // focus, which these never do; so a button that stays down says so
        // here, in the words readers use for a toggle button.
        if (button()->GroupIndex() != 0) {
            description +=
                button()->Down() ? QStringLiteral(", basılı") : QStringLiteral(", basılı değil");
        }
        return description;
    }
    return QAccessibleWidget::text(t);
}

QStringList TSpeedButtonAccessible::actionNames() const
{
    if (!button()->isEnabled()) {
        return {};
    }
    if (button()->GroupIndex() != 0) {
        return {pressAction(), toggleAction()};
    }
    return {pressAction()};
}

void TSpeedButtonAccessible::doAction(const QString& actionName)
{
    if (actionNames().contains(actionName)) {
        button()->click();
    }
}

QStringList TSpeedButtonAccessible::keyBindingsForAction(const QString& /*actionName*/) const
{
    return {}; // the glyph buttons take no keyboard input
}
