// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

// The pair of small arrow buttons inside the right edge of a number box, up
// above down. A left press on an arrow and its release over it make one step;
// held down, the arrow repeats its step after 400 ms and then every 100 ms while
// the pointer stays on it.
class TSpinButton : public QWidget {
    Q_OBJECT
public:
    enum class Arrow { None, Up, Down };

    explicit TSpinButton(QWidget* parent = nullptr);

    // Called with the arrow for each step; `OnPress` when a left press begins.
    std::function<void(Arrow)> OnStep;
    std::function<void()> OnPress;

    // The arrow that is held down, if any.
    Arrow pressedArrow() const { return m_pressed; }
    // The timer behind the repeat; exposed so tests can follow its intervals.
    const QTimer& repeatTimer() const { return m_repeat; }
    // One tick of the repeat, as the timer makes it.
    void autoRepeat();

    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect arrowRect(Arrow arrow) const;
    Arrow arrowAt(const QPoint& pos) const;
    void paintArrow(QPainter& painter, Arrow arrow) const;

    Arrow m_pressed = Arrow::None;
    bool m_pointerOnPressed = false;
    QTimer m_repeat;
};
