// SPDX-License-Identifier: MIT
#pragma once

// Where a window opens the first time it is shown.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <memory>
#include <optional>

class FrameExtentsWatch;
class QWidget;

// Top-left corner that centres a window of outer size `window` on a screen of
// size `screen`; each coordinate truncated toward zero and raised to 0 when the
// window is larger than the screen.
QPoint centredOrigin(const QSize& screen, const QSize& window);

// Centres `window` on the whole primary screen at its first showing and never
// again. With `outerSize`, the client area is sized so that the window, frame
// and title bar included, has exactly that size; without, the client area
// keeps its size and the frame is added around it.
//
// On X11 the frame is the one the window manager reports (frameextents.h),
// asked for when the window is first shown, before it is mapped. A window
// manager that announces answering is waited for, up to a quarter of a second,
// with the window shown but unmapped and the event loop running; the window is
// mapped once the answer has come. Until a plausible frame is known the window
// is placed by its client area alone; each plausible frame reported in the
// first seconds after the first showing places it again, so a frame that comes
// late, or changes, still counts. Elsewhere the frame is Qt's own, taken again
// once the window is on screen; where the window system draws a frame Qt knows
// nothing of, the window's size is its client area's.
class FirstShowPlacement : public QObject {
public:
    FirstShowPlacement(QWidget* window, std::optional<QSize> outerSize);
    ~FirstShowPlacement() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestFrame();
    void placeFirstTime();
    void mapHeldWindow();
    void placeBy(const std::optional<QMargins>& frame);
    void frameReported(const QMargins& frame);
    void endWatch();
    QSize judgedSize() const;
    void place(const QMargins& frame);

    QWidget* m_window;
    std::optional<QSize> m_outerSize;
    std::unique_ptr<FrameExtentsWatch> m_frames;
    bool m_shown = false;
    // Whether a frame reported now places the window again.
    bool m_watching = false;
    // Whether the window is shown but kept from being mapped, waiting for the
    // window manager's answer.
    bool m_mapHeld = false;
    // The frame of the last placement, once the window has been placed.
    std::optional<QMargins> m_placedWith;
    QTimer m_watchEnd;
    QTimer m_answerWait;
};
