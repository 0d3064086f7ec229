// SPDX-License-Identifier: MIT
#include "main/groupboxaccessible.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>

GroupBoxAccessible::GroupBoxAccessible(QGroupBox* box)
    : QAccessibleWidget(box, QAccessible::Grouping)
{
}

QGroupBox* GroupBoxAccessible::box() const
{
    return static_cast<QGroupBox*>(widget());
}

QString GroupBoxAccessible::caption() const
{
    return box()->title();
}

QString GroupBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && box()->accessibleName().isEmpty()) {
        return caption();
    }
    return QAccessibleWidget::text(t);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
GroupBoxAccessible::relations(QAccessible::Relation match) const
{
    auto related = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Labelled) && !caption().isEmpty()) {
        for (QWidget* control : box()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (QAccessibleInterface* held = QAccessible::queryAccessibleInterface(control)) {
                related.append({held, QAccessible::Labelled});
            }
        }
    }
    return related;
}

void* GroupBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QRect GroupBoxAccessible::characterRect(int offset) const
{
    const QString shown = caption();
    if (offset < 0 || offset >= shown.size()) {
        return QRect();
    }
    // Where the style puts the caption on the frame, the text centred in it.
    QStyleOptionGroupBox option;
    option.initFrom(box());
    option.text = shown;
    option.lineWidth = 1;
    option.textAlignment = box()->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = box()->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, box());
    const QFontMetrics metrics(box()->font());
    const int textLeft = label.left() + (label.width() - metrics.horizontalAdvance(shown)) / 2;
    const QRect character(textLeft + metrics.horizontalAdvance(shown.left(offset)),
                          label.top() + (label.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return character.translated(box()->mapToGlobal(QPoint(0, 0)));
}
