// SPDX-License-Identifier: MIT
#include "fabout/faboutaccessible.h"

#include "accessibility/factory.h"
#include "fabout/taboutbox.h"
#include "fabout/taboutboxaccessible.h"
#include "fabout/tbevel.h"
#include "fabout/tbevelaccessible.h"
#include "fabout/tlabel.h"
#include "fabout/tlabelaccessible.h"

void installAboutAccessibleInterfaces()
{
    QAccessible::installFactory(accessibleFactory<AccessibleFor<TAboutBox, TAboutBoxAccessible>,
                                                  AccessibleFor<TLabel, TLabelAccessible>,
                                                  AccessibleFor<TBevel, TBevelAccessible>>);
}
