// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <functional>

class TSpinButton;
class TSpinEdit;

// The text field inside the number box. What the mouse does to its text counts
// as an event of the box, as the keys do.
class TSpinEditField : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpinEditField(TSpinEdit* box);
    TSpinEdit* box() const { return m_box; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TSpinEdit* m_box;
};

// The number box: a one-line text field with a pair of arrow buttons inside its
// right edge. Its text is its only state; `Value()` reads the text afresh every
// time and never clamps, so the text may stand outside MinValue..MaxValue until
// the box is left. Qt's spin box hosts the field and the stepping, and every
// text is acceptable to it; the arrows and their repeat, the keys and the
// typing filter stay the box's own, as Qt's would step, announce and take keys
// otherwise (docs/architecture.md).
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text read as a number; MinValue when it is not one.
    int Value() const;
    // Writes `value`, limited to MinValue..MaxValue, as decimal text. A text that
    // already reads so is left untouched and raises no change event.
    void setValue(long long value);

    int MinValue() const { return m_minValue; }
    void setMinValue(int value) { m_minValue = value; }
    int MaxValue() const { return m_maxValue; }
    void setMaxValue(int value) { m_maxValue = value; }
    int Increment() const { return m_increment; }
    void setIncrement(int value) { m_increment = value; }

    TSpinButton* Button() const { return m_button; }
    // The text field inside the frame.
    QLineEdit* field() const { return lineEdit(); }

    // The field's text and selection, as the box's own.
    void setText(const QString& text) { lineEdit()->setText(text); }
    bool hasSelectedText() const { return lineEdit()->hasSelectedText(); }
    QString selectedText() const { return lineEdit()->selectedText(); }
    int selectionStart() const { return lineEdit()->selectionStart(); }
    int selectionEnd() const { return lineEdit()->selectionEnd(); }
    void setSelection(int start, int length) { lineEdit()->setSelection(start, length); }
    void deselect() { lineEdit()->deselect(); }
    int cursorPosition() const { return lineEdit()->cursorPosition(); }
    void setCursorPosition(int position) { lineEdit()->setCursorPosition(position); }

    // One step is Increment, from the value the text reads, limited to the range.
    void stepBy(int steps) override;
    // Any text is acceptable: it is the box's state, and reads as some value.
    QValidator::State validate(QString& input, int& position) const override;

    // Raised after every change of the text. Its failure is reported where it
    // is called, and goes no further.
    std::function<void(QObject* sender)> OnChange;

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TSpinEditField;
    bool acceptsTyped(const QString& typed) const;
    void placeParts();
    void changed();
    // Runs `deliver` as one event of the box: a change of the text in it raises
    // one change event once the outermost event is done.
    template <typename Deliver>
    bool asOneEvent(Deliver&& deliver);

    TSpinButton* m_button;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
    int m_eventDepth = 0;
    bool m_focusArrivedByMouse = false;
};
