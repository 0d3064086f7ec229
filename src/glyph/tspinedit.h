#pragma once

#include <QWidget>
#include <functional>

// The number box: a one-line text field with a pair of arrow buttons.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const { return m_value; }
    void setValue(int value) { m_value = value; }
    void setMinValue(int value) { m_minValue = value; }
    void setMaxValue(int value) { m_maxValue = value; }

    std::function<void(QObject* sender)> OnChange;

private:
    int m_value = 0;
    int m_minValue = 0;
    int m_maxValue = 0;
};
