// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>

class QPainter;

// Shows `text` in a tooltip at `globalPos` when it is wider than `room` pixels
// in `widget`'s font, so that a name cut at the edge can be read whole; hides
// any tooltip otherwise. A text wider than the screen is wrapped into lines,
// never cut. Returns whether it showed one.
bool showTextIfCut(const QPoint& globalPos, const QString& text, int room, QWidget* widget);

// A list of equal rows with at most one selected, that behaves as the classic
// list box: a left click or a navigation key selects a row (arrows, page keys,
// Home, End, or a letter to jump to the next row that begins with it); a right
// click selects nothing. Subclasses learn of every selection the user makes;
// selections the program makes are silent.
//
// A screen reader is told of the row the user is on only while the list has
// the keyboard focus and the user moves: when the cursor row moves, and when
// the user selects the row the cursor already stands on. A click tells of its
// row on release, once the row is chosen, so what the choice did is known by
// the time the reader asks. Coming back to the list, the reader finds the row
// in the list's description, which names the cursor row and says whether it
// is selected.
class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void reset() override;

    // The selected row, or -1.
    int selectedRow() const;

    // The row height is the larger of this and the font's character cell.
    void setItemHeight(int height);
    int itemHeight() const { return m_itemHeight; }
    int rowHeight() const;

protected:
    // Called once, when the list is first shown: the moment its window exists
    // and it reads what it lists. Before that it reads nothing.
    virtual void windowCreated() {}
    bool isWindowCreated() const { return m_windowCreated; }
    // Selects `row`, or nothing when it is -1, without telling anyone.
    void selectRow(int row);
    // What `row` says besides its name has changed: tells a screen reader.
    void rowDescriptionChanged(int row);

    // A selection the user made; it is already in place.
    virtual void userSelected(int /*row*/) {}
    // A double click on `row`, after it has been selected.
    virtual void rowDoubleClicked(int /*row*/) {}

    // Draws the inside of a row whose background is already filled and whose
    // pen is already set to the text colour.
    virtual void drawRowContents(QPainter& painter, const QRect& rect, int row) const = 0;
    // Where the text of `row` begins, from the left edge of the row.
    virtual int textLeft(int row) const = 0;

    bool viewportEvent(QEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void drawRow(QPainter& painter, const QRect& rect, int row, bool selected, bool hasFocus) const;
    // The row a key selects, -1 for none; `handled` tells whether the key
    // belongs to the list at all.
    int rowForKey(const QKeyEvent* event, bool* handled) const;
    int rowStartingWith(QChar letter) const;
    int rowCount() const;
    // Tells a screen reader that the user is on `row` now.
    void announceRow(int row);
    // Names the cursor row in the list's description.
    void describeCursorRow();

    int m_itemHeight = 13;
    bool m_pressedOnRow = false;
    bool m_focusArriving = false;
    bool m_windowCreated = false;
};
