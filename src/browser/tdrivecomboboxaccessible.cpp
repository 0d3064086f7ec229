// SPDX-License-Identifier: MIT
#include "browser/tdrivecomboboxaccessible.h"

#include "browser/tdrivecombobox.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void keepChoiceSelected(QComboBox* box)
{
    const auto select = [box](int index) {
        box->view()->selectionModel()->setCurrentIndex(box->model()->index(index, 0),
                                                       QItemSelectionModel::ClearAndSelect);
    };
    QObject::connect(box, &QComboBox::currentIndexChanged, box, select);
    select(box->currentIndex());
}

TDriveComboBoxAccessible::TDriveComboBoxAccessible(TDriveComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

TDriveComboBox* TDriveComboBoxAccessible::box() const
{
    return static_cast<TDriveComboBox*>(widget());
}

QString TDriveComboBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        return box()->currentText();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TDriveComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

QAccessibleInterface* TDriveComboBoxAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int TDriveComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child != nullptr && child->object() == box()->view() ? 0 : -1;
}

QAccessibleInterface* TDriveComboBoxAccessible::childAt(int x, int y) const
{
    // The list shows outside the box, in a window of its own, only while open.
    QAccessibleInterface* list = child(0);
    if (list != nullptr && box()->view()->isVisible() && list->rect().contains(x, y)) {
        return list;
    }
    return nullptr;
}

QStringList TDriveComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void TDriveComboBoxAccessible::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (box()->view()->isVisible()) {
        box()->hidePopup();
    } else {
        box()->showPopup();
    }
}

QStringList TDriveComboBoxAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        return {QStringLiteral("Alt+Down")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
