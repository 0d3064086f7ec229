// SPDX-License-Identifier: MIT
#pragma once

#include "accessibility/showntext.h"

#include <QAccessibleWidget>

class QGroupBox;

// A group box as a screen reader sees it: a grouping named by its caption, as
// Qt shows it, that labels the controls it holds and also offers the caption
// as its text, where it stands on the frame. Readers that review a window line
// by line read text, not names of containers, and would otherwise pass over
// the caption that tells what the controls in the box are for.
class GroupBoxAccessible : public QAccessibleWidget, public ShownTextInterface {
public:
    explicit GroupBoxAccessible(QGroupBox* box);

    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Text: the caption, which cannot be selected or edited.
    QString shownText() const override { return caption(); }
    QRect characterRect(int offset) const override;

private:
    QGroupBox* box() const;
    QString caption() const;
};
