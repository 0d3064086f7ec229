// SPDX-License-Identifier: MIT
#pragma once

// Where a window opens the first time it is shown.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <optional>

class QWidget;

// Top-left corner that centres a window of outer size `window` on a screen of
// size `screen`; each coordinate truncated toward zero and raised to 0 when the
// window is larger than the screen.
QPoint centredOrigin(const QSize& screen, const QSize& window);

// Centres `window` on the whole primary screen at its first showing and never
// again. With `outerSize`, the client area is sized so that the window, frame
// and title bar included, has exactly that size. The window manager adds its
// frame only after the window is mapped, so the placement is made once more when
// the frame becomes known.
class FirstShowPlacement : public QObject {
public:
    FirstShowPlacement(QWidget* window, std::optional<QSize> outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(const QMargins& frame);
    void checkFrame();

    QWidget* m_window;
    std::optional<QSize> m_outerSize;
    bool m_shown = false;
    QTimer m_frameWatch;
    int m_frameChecksLeft = 0;
};
