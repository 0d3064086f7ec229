// SPDX-License-Identifier: MIT
#pragma once

#include "fabout/tbevel.h"

#include <QAccessibleWidget>

// A bevel as a screen reader sees it: a separator line, with no text.
class TBevelAccessible : public QAccessibleWidget {
public:
    explicit TBevelAccessible(TBevel* bevel) : QAccessibleWidget(bevel, QAccessible::Separator) {}
};
