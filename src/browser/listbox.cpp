// SPDX-License-Identifier: MIT
#include "browser/listbox.h"

#include "browser/rowdelegate.h"

#include "platform/failures.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace {

// Room left on each side of a tooltip's lines, besides its own margins.
constexpr int kTooltipSpare = 8;

// `text` as a tooltip shows it whole on the screen at `globalPos`: broken
// into lines that each fit the screen's width in the tooltip's font, and
// marked up so that a name that looks like markup shows as it is, every blank
// kept.
QString tooltipText(const QString& text, const QPoint& globalPos, const QWidget* widget)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr) {
        screen = widget->screen();
    }
    const int margin =
        1 + widget->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, widget);
    const int room =
        std::max(1, screen->availableGeometry().width() - 2 * (margin + kTooltipSpare));
    QTextLayout layout(text, QToolTip::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // Preformatted: the label breaks no line of its own, and keeps every blank.
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>")
        .arg(lines.join(u'\n').toHtmlEscaped());
}

} // namespace

bool showTextIfCut(const QPoint& globalPos, const QString& text, int room, QWidget* widget)
{
    if (text.isEmpty() || widget->fontMetrics().horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(globalPos, tooltipText(text, globalPos, widget), widget);
    return true;
}

ListBox::ListBox(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new RowDelegate(
        this,
        [this](QPainter& painter, const QStyleOptionViewItem& option, int row) {
            drawRow(painter, option.rect, row, option.state.testFlag(QStyle::State_Selected),
                    option.state.testFlag(QStyle::State_HasFocus));
        },
        [this] { return rowHeight(); }));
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
            announceRow(row);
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
    const bool cursorStays = row == currentIndex().row();
    selectRow(row);
    if (changed && cursorStays) {
        announceRow(row); // no move of the cursor tells of it
    }
    if (changed) {
        userSelected(row);
    }
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    // Entering may put the cursor on the first row; the reader is told of the
    // list itself, whose description names that row.
    m_focusArriving = true;
    QListView::focusInEvent(event);
    m_focusArriving = false;
    describeCursorRow(); // what the row says may have changed meanwhile
}

void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Not QListView's own, which tells a screen reader of every move, also of
    // those the program makes in a list the user is not in.
    QAbstractItemView::currentChanged(current, previous);
    describeCursorRow();
    if (current.isValid() && hasFocus() && !m_pressedOnRow && !m_focusArriving) {
        announceRow(current.row());
    }
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    describeCursorRow();
}

void ListBox::reset()
{
    QListView::reset();
    describeCursorRow();
}

void ListBox::rowDescriptionChanged(int row)
{
    if (QAccessible::isActive() && row >= 0 && row < rowCount()) {
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        described.setChild(row);
        QAccessible::updateAccessibility(&described);
    }
    describeCursorRow();
}

void ListBox::describeCursorRow()
{
    const QModelIndex cursor = currentIndex();
    QStringList description;
    if (cursor.isValid()) {
        description << cursor.data().toString();
        const QString rowSays = cursor.data(Qt::AccessibleDescriptionRole).toString();
        if (!rowSays.isEmpty()) {
            description << rowSays;
        }
        if (!selectionModel()->isSelected(cursor)) {
            description << QStringLiteral("seçili değil");
        }
    }
    const QString text = description.join(QStringLiteral(", "));
    if (text != accessibleDescription()) {
        setAccessibleDescription(text);
    }
}

void ListBox::announceRow(int row)
{
    if (!QAccessible::isActive() || row < 0 || row >= rowCount()) {
        return;
    }
    // What the row says besides its name may have changed since the reader
    // last asked (what picking it did), so it asks again.
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    described.setChild(row);
    QAccessible::updateAccessibility(&described);
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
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
