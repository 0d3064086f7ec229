// SPDX-License-Identifier: MIT
#include "glyph/glyphaccessible.h"

#include "accessibility/factory.h"
#include "glyph/timage.h"
#include "glyph/timageaccessible.h"
#include "glyph/tspeedbutton.h"
#include "glyph/tspeedbuttonaccessible.h"
#include "glyph/tspinedit.h"
#include "glyph/tspineditaccessible.h"

void installGlyphAccessibleInterfaces()
{
    QAccessible::installFactory(
        accessibleFactory<AccessibleFor<TImage, TImageAccessible>,
                          AccessibleFor<TSpeedButton, TSpeedButtonAccessible>,
                          AccessibleFor<TSpinEdit, TSpinEditAccessible>,
                          AccessibleFor<TSpinEditField, TSpinEditFieldAccessible>>);
}
