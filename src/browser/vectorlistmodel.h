// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <functional>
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
        const bool described = role == Qt::AccessibleDescriptionRole && m_describe;
        if ((role != Qt::DisplayRole && !described) || !index.isValid() ||
            index.row() >= rowCount()) {
            return QVariant();
        }
        const Item& item = m_items[static_cast<size_t>(index.row())];
        if (described) {
            return m_describe(item);
        }
        if constexpr (std::is_same_v<Item, QString>) {
            return item;
        } else {
            return item.text;
        }
    }

    const std::vector<Item>& items() const { return m_items; }

    // What a screen reader says of an item besides its text; nothing unless set.
    void setDescriber(std::function<QString(const Item&)> describe)
    {
        m_describe = std::move(describe);
    }

    void setItems(std::vector<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

private:
    std::vector<Item> m_items;
    std::function<QString(const Item&)> m_describe;
};
