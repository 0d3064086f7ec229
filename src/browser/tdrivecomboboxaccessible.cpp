// SPDX-License-Identifier: MIT
#include "browser/tdrivecomboboxaccessible.h"

#include "accessibility/announce.h"
#include "browser/tdrivecombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPointer>
#include <utility>

namespace {

// Where the closed box draws the chosen entry's text: after the frame and the
// drive picture, centred in height.
constexpr int kFrameWidth = 2;
constexpr int kTextLeft = 22;

// Tells a screen reader what happens to the choice of a combo box: a new
// choice as a new text of the box, the list opening and closing, and, once
// the open list has the keyboard, its current row.
class ChoiceAnnouncer : public QObject {
public:
    explicit ChoiceAnnouncer(QComboBox* box)
        : QObject(box), m_box(box), m_list(box->view()), m_popup(box->view()->window()),
          m_text(box->currentText())
    {
        connect(box, &QComboBox::currentTextChanged, this, &ChoiceAnnouncer::textChanged);
        m_popup->installEventFilter(this);
        m_list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the pointers kept are compared: events come here also while the
        // box and its list are being destroyed.
        //
        // Readers keep what they learnt of a box until told that something
        // changed; a selection event makes them ask again, and so learn that
        // it is expanded or collapsed now: at once as the list opens, before
        // its focus is told of, and after the event as it closes, which it
        // may also do while the box is destroyed.
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && watched == m_popup.data()) {
            announceChange(m_box, QAccessible::Selection);
        } else if (type == QEvent::Hide && watched == m_popup.data()) {
            QMetaObject::invokeMethod(
                this, [this] { announceChange(m_box, QAccessible::Selection); },
                Qt::QueuedConnection);
        } else if (type == QEvent::FocusIn && watched == m_list.data()) {
            // The list itself is announced as focused once its focus event is
            // done; the row on which it opens follows.
            QMetaObject::invokeMethod(this, &ChoiceAnnouncer::announceCurrentRow,
                                      Qt::QueuedConnection);
        }
        return false;
    }

private:
    void textChanged(const QString& text)
    {
        // The new text goes in first and the old one out after it, so that a
        // reader that follows the selected text hears the new choice and takes
        // the old text's removal for no deletion of its own.
        const QString before = std::exchange(m_text, text);
        if (!QAccessible::isActive()) {
            return;
        }
        if (!text.isEmpty()) {
            QAccessibleTextInsertEvent inserted(m_box, 0, text);
            QAccessible::updateAccessibility(&inserted);
        }
        if (!before.isEmpty()) {
            QAccessibleTextRemoveEvent removed(m_box, static_cast<int>(text.size()), before);
            QAccessible::updateAccessibility(&removed);
        }
    }

    void announceCurrentRow()
    {
        if (!m_list.isNull() && m_list->hasFocus() && m_list->currentIndex().isValid()) {
            announceChange(m_list, QAccessible::Focus, m_list->currentIndex().row());
        }
    }

    QComboBox* m_box;
    QPointer<QAbstractItemView> m_list;
    QPointer<QWidget> m_popup;
    QString m_text;
};

} // namespace

void keepChoiceSelected(QComboBox* box)
{
    const auto select = [box](int index) {
        box->view()->selectionModel()->select(box->model()->index(index, 0),
                                              QItemSelectionModel::ClearAndSelect);
    };
    QObject::connect(box, &QComboBox::currentIndexChanged, box, select);
    select(box->currentIndex());
    new ChoiceAnnouncer(box);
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

void* TDriveComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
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

void TDriveComboBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const bool whole = selectionIndex == 0 && selectionCount() == 1;
    *startOffset = 0;
    *endOffset = whole ? characterCount() : 0;
}

int TDriveComboBoxAccessible::selectionCount() const
{
    return box()->hasFocus() && characterCount() > 0 ? 1 : 0;
}

QString TDriveComboBoxAccessible::shownText() const
{
    return box()->currentText();
}

QRect TDriveComboBoxAccessible::characterRect(int offset) const
{
    const QString shown = box()->currentText();
    if (offset < 0 || offset >= shown.size()) {
        return QRect();
    }
    const QFontMetrics metrics(box()->font());
    const int left = kFrameWidth + kTextLeft + metrics.horizontalAdvance(shown.left(offset));
    const int top = (box()->height() - metrics.height()) / 2;
    const QRect character(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return character.translated(box()->mapToGlobal(QPoint(0, 0)));
}
