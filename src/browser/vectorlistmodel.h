// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <type_traits>
#include <vector>

// The rows of a list box held in a plain vector, one item per row, shown by its
// text: a folder may hold tens of thousands of entries, far too many for one
// object per row. `Item` is a QString or has a QString `text`.
template <typename Item>
class VectorListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
            return QVariant();
        }
        const Item& item = m_items[static_cast<size_t>(index.row())];
        if constexpr (std::is_same_v<Item, QString>) {
            return item;
        } else {
            return item.text;
        }
    }

    const std::vector<Item>& items() const { return m_items; }

    void setItems(std::vector<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

private:
    std::vector<Item> m_items;
};
