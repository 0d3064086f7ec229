// SPDX-License-Identifier: MIT
#include "fabout/tlabelaccessible.h"

#include "fabout/tlabel.h"

#include <algorithm>

TLabelAccessible::TLabelAccessible(TLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

TLabel* TLabelAccessible::label() const
{
    return static_cast<TLabel*>(widget());
}

bool TLabelAccessible::isCaptioned() const
{
    if (label()->parentWidget() == nullptr) {
        return false;
    }
    const auto siblings =
        label()->parentWidget()->findChildren<TLabel*>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(),
                       [this](const TLabel* sibling) { return sibling->buddy() == label(); });
}

QAccessible::Role TLabelAccessible::role() const
{
    // Readers take a dialog's labels that caption nothing for its message and
    // then leave out its description; the About box's texts that stand on
    // their own are read with the dialog's description, which holds them all.
    if (label()->buddy() != nullptr || isCaptioned()) {
        return QAccessible::StaticText;
    }
    return QAccessible::Paragraph;
}

QAccessible::State TLabelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true; // as Qt's own labels say
    return state;
}

QString TLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && label()->accessibleName().isEmpty()) {
        return label()->caption();
    }
    return QAccessibleWidget::text(t);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
TLabelAccessible::relations(QAccessible::Relation match) const
{
    auto related = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
        if (QWidget* buddy = label()->buddy()) {
            related.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
    }
    if ((match & QAccessible::Label) && label()->parentWidget() != nullptr) {
        const auto siblings =
            label()->parentWidget()->findChildren<TLabel*>(Qt::FindDirectChildrenOnly);
        for (TLabel* sibling : siblings) {
            if (sibling->buddy() == label()) {
                related.append(
                    {QAccessible::queryAccessibleInterface(sibling), QAccessible::Label});
            }
        }
    }
    return related;
}
