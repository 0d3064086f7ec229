// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <functional>

class TSpinButton;

// The number box: a one-line text field with a pair of arrow buttons inside its
// right edge. Its text is its only state; `Value()` reads the text afresh every
// time and never clamps, so the text may stand outside MinValue..MaxValue until
// the box is left.
class TSpinEdit : public QLineEdit {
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

    // Raised after every change of the text. Its failure is reported where it
    // is called, and goes no further.
    std::function<void(QObject* sender)> OnChange;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool acceptsTyped(const QString& typed) const;
    void step(int direction);
    void changed();

    TSpinButton* m_button;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
    int m_eventDepth = 0;
    bool m_focusArrivedByMouse = false;
};
