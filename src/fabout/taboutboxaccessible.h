// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TAboutBox;

// The About dialog as a screen reader sees it: a dialog whose controls are
// read top to bottom and left to right, as a person reads them, rather than in
// the order they paint. A label drawn beneath a later copy of itself, as a
// shadow, is left out: its text is read once, from the copy on top. The
// dialog's description is all its text in that order, each caption with the
// figure it captions, so that a reader says what the box holds as it opens.
class TAboutBoxAccessible : public QAccessibleWidget {
public:
    explicit TAboutBoxAccessible(TAboutBox* dialog);

    QString text(QAccessible::Text t) const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> readingOrder() const;
    QString content() const;
};
