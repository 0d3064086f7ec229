// SPDX-License-Identifier: MIT
#include "glyph/timageaccessible.h"

#include "glyph/picturedescription.h"
#include "glyph/timage.h"

// Answers accessibility queries about a TImage by reading its picture afresh on each call, so
// nothing here needs updating when the picture changes.
TImageAccessible::TImageAccessible(TImage* image) : QAccessibleWidget(image, QAccessible::Graphic)
{
}

TImage* TImageAccessible::image() const
{
    return static_cast<TImage*>(widget());
}

QString TImageAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description) {
        return imageDescription();
    }
    return QAccessibleWidget::text(t);
}

void* TImageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ImageInterface) {
        // The caller receives a bare void*, so the conversion must happen here: it shifts the
        // pointer to the second base, which the inherited version knows nothing of.
        return static_cast<QAccessibleImageInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TImageAccessible::imageDescription() const
{
    return describePicture(image()->Picture().graphic());
}

QSize TImageAccessible::imageSize() const
{
    const Bitmap* graphic = image()->Picture().graphic();
    // Without a graphic the size is 0 × 0, not the invalid -1 × -1 of a default QSize.
    return graphic != nullptr ? QSize(graphic->width(), graphic->height()) : QSize(0, 0);
}

QPoint TImageAccessible::imagePosition() const
{
    // Drawn from the image's top-left corner, never centred.
    return image()->mapToGlobal(QPoint(0, 0));
}
