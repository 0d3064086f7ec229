// SPDX-License-Identifier: MIT
#include "fabout/taboutboxaccessible.h"

#include "fabout/taboutbox.h"

#include <algorithm>

TAboutBoxAccessible::TAboutBoxAccessible(TAboutBox* dialog)
    : QAccessibleWidget(dialog, QAccessible::Dialog)
{
}

QList<QWidget*> TAboutBoxAccessible::readingOrder() const
{
    QList<QWidget*> controls;
    for (QObject* child : widget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && !control->isWindow()) {
            controls.append(control);
        }
    }
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return controls;
}

int TAboutBoxAccessible::childCount() const
{
    return static_cast<int>(readingOrder().size());
}

QAccessibleInterface* TAboutBoxAccessible::child(int index) const
{
    const QList<QWidget*> controls = readingOrder();
    if (index < 0 || index >= controls.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(controls.at(index));
}

int TAboutBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (child == nullptr) {
        return -1;
    }
    return static_cast<int>(readingOrder().indexOf(qobject_cast<QWidget*>(child->object())));
}
