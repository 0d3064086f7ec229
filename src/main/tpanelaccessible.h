// SPDX-License-Identifier: MIT
#pragma once

#include "main/tpanel.h"

#include <QAccessibleWidget>

// A bevelled panel as a screen reader sees it: a panel holding its controls.
class TPanelAccessible : public QAccessibleWidget {
public:
    explicit TPanelAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}
};
