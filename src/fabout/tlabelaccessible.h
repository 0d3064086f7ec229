// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TLabel;

// A label as a screen reader sees it: static text named by its caption, tied
// to the control it captions and to the label that captions it, if any. Text
// that captions nothing and is captioned by nothing is a paragraph of the
// window's text.
class TLabelAccessible : public QAccessibleWidget {
public:
    explicit TLabelAccessible(TLabel* label);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

private:
    TLabel* label() const;
    bool isCaptioned() const;
};
