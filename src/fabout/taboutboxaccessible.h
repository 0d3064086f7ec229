// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TAboutBox;

// The About dialog as a screen reader sees it: a dialog whose controls are
// read top to bottom and left to right, as a person reads them, rather than in
// the order they paint (the shadowed titles are made beneath their copies).
class TAboutBoxAccessible : public QAccessibleWidget {
public:
    explicit TAboutBoxAccessible(TAboutBox* dialog);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> readingOrder() const;
};
