// SPDX-License-Identifier: MIT
#include "main/mainaccessible.h"

#include "accessibility/factory.h"
#include "main/groupboxaccessible.h"
#include "main/tform1.h"
#include "main/tform1accessible.h"
#include "main/tpanel.h"
#include "main/tpanelaccessible.h"

#include <QGroupBox>

void installMainAccessibleInterfaces()
{
    QAccessible::installFactory(accessibleFactory<AccessibleFor<TForm1, TForm1Accessible>,
                                                  AccessibleFor<TPanel, TPanelAccessible>,
                                                  AccessibleFor<QGroupBox, GroupBoxAccessible>>);
}
