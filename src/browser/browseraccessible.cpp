// SPDX-License-Identifier: MIT
#include "browser/browseraccessible.h"

#include "accessibility/factory.h"
#include "browser/tdrivecombobox.h"
#include "browser/tdrivecomboboxaccessible.h"

void installBrowserAccessibleInterfaces()
{
    QAccessible::installFactory(
        accessibleFactory<AccessibleFor<TDriveComboBox, TDriveComboBoxAccessible>>);
}
