// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TImage;

// The preview image as a screen reader sees it: a graphic whose description
// names the file shown and its size, or says that there is none.
class TImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit TImageAccessible(TImage* image);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;

private:
    TImage* image() const;
};
