// SPDX-License-Identifier: MIT
#include "browser/listbox.h"

#include "platform/failures.h"

#include <QAbstractItemDelegate>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>

bool showTextIfCut(const QPoint& globalPos, const QString& text, int room, QWidget* widget)
{
    if (text.isEmpty() || widget->fontMetrics().horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(globalPos, text, widget);
    return true;
}

class ListBoxRowDelegate : public QAbstractItemDelegate {
public:
    explicit ListBoxRowDelegate(ListBox* list) : QAbstractItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        m_list->drawRow(*painter, option.rect, index.row(),
                        option.state.testFlag(QStyle::State_Selected),
                        option.state.testFlag(QStyle::State_HasFocus));
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                   const QModelIndex& /*index*/) const override
    {
        return QSize(1, m_list->rowHeight());
    }

private:
    ListBox* m_list;
};

ListBox::ListBox(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new ListBoxRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);
    // Composed input would search and select behind the keys' back.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

int ListBox::selectedRow() const
{
    if (selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::setItemHeight(int height)
{
    m_itemHeight = height;
    scheduleDelayedItemsLayout();
}

int ListBox::rowHeight() const
{
    return std::max(fontMetrics().height(), m_itemHeight);
}

int ListBox::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

void ListBox::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void ListBox::drawRow(QPainter& painter, const QRect& rect, int row, bool selected,
                      bool hasFocus) const
{
    // Active colours even in an inactive window, as list boxes always showed them.
    const QPalette& colours = palette();
    painter.fillRect(
        rect, colours.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(
        colours.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font());
    drawRowContents(painter, rect, row);
    if (hasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor =
            colours.color(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects; the right one belongs to the window's menu.
    m_pressedOnRow =
        event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    if (m_pressedOnRow) {
        QListView::mousePressEvent(event);
    } else {
        event->accept();
    }
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the button held moves the selection along, nothing else.
    if (m_pressedOnRow && indexAt(event->position().toPoint()).isValid()) {
        QListView::mouseMoveEvent(event);
    } else {
        event->accept();
    }
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clickedRow = m_pressedOnRow && event->button() == Qt::LeftButton;
    if (clickedRow) {
        m_pressedOnRow = false;
        QListView::mouseReleaseEvent(event);
        if (const int row = selectedRow(); row >= 0) {
            userSelected(row);
        }
    } else {
        event->accept();
    }
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedOnRow = event->button() == Qt::LeftButton && index.isValid();
    event->accept();
    if (m_pressedOnRow) {
        selectRow(index.row());
        rowDoubleClicked(index.row());
    }
}

int ListBox::rowStartingWith(QChar letter) const
{
    const int count = rowCount();
    const QChar wanted = letter.toCaseFolded();
    const int start = selectedRow();
    for (int step = 1; step <= count; ++step) {
        const int row = (start + step) % count;
        const QString text = model()->index(row, 0).data().toString();
        if (!text.isEmpty() && text.front().toCaseFolded() == wanted) {
            return row;
        }
    }
    return -1;
}

int ListBox::rowForKey(const QKeyEvent* event, bool* handled) const
{
    const int count = rowCount();
    const int last = count - 1;
    const int current = selectedRow();
    // A page key moves by one row less than a page, so that one row stays in view.
    const int pageStep = std::max(1, viewport()->height() / std::max(1, rowHeight()) - 1);
    int row = -1;
    *handled = true;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        row = std::max(current - 1, 0);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        row = std::min(current + 1, last);
        break;
    case Qt::Key_PageUp:
        row = std::max(current - pageStep, 0);
        break;
    case Qt::Key_PageDown:
        row = std::min(std::max(current, 0) + pageStep, last);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = last;
        break;
    default: {
        const QString text = event->text();
        const bool plainLetter =
            text.size() == 1 && text.front().isPrint() && !text.front().isSpace() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!plainLetter) {
            *handled = false;
            return -1;
        }
        row = rowStartingWith(text.front());
        break;
    }
    }
    return count == 0 ? -1 : row;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    const int row = rowForKey(event, &handled);
    if (!handled) {
        QWidget::keyPressEvent(event); // let the window have it
        return;
    }
    event->accept();
    if (row < 0) {
        return;
    }
    const bool changed = row != selectedRow();
    selectRow(row);
    if (changed) {
        userSelected(row);
    }
}

void ListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        scheduleDelayedItemsLayout();
    }
}

bool ListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        const int room = viewport()->width() - (index.isValid() ? textLeft(index.row()) : 0);
        if (!showTextIfCut(help->globalPos(), text, room, viewport())) {
            event->ignore();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void ListBox::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (!m_windowCreated) {
        m_windowCreated = true;
        runReportingFailure([this] { windowCreated(); });
    }
}
