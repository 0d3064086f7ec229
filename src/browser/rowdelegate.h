// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Has a view's rows drawn by the control that owns them, each as high as the
// control says: the lists and the drive box draw their rows themselves.
class RowDelegate : public QStyledItemDelegate {
public:
    // Draws `row` into `option.rect`; `option.state` tells whether it is
    // selected and has the focus.
    using Draw =
        std::function<void(QPainter& painter, const QStyleOptionViewItem& option, int row)>;

    RowDelegate(QObject* parent, Draw draw, std::function<int()> rowHeight)
        : QStyledItemDelegate(parent), m_draw(std::move(draw)), m_rowHeight(std::move(rowHeight))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        m_draw(*painter, option, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                   const QModelIndex& /*index*/) const override
    {
        return QSize(1, m_rowHeight());
    }

private:
    Draw m_draw;
    std::function<int()> m_rowHeight;
};
