// SPDX-License-Identifier: MIT
#include "desktop/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr auto kFrameWatchInterval = 10ms;
constexpr auto kFrameWatchLimit = 2000ms;
} // namespace

QPoint centredOrigin(const QSize& screen, const QSize& window)
{
    // Integer division in C++ truncates toward zero, as the rule asks.
    const int left = (screen.width() - window.width()) / 2;
    const int top = (screen.height() - window.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

FirstShowPlacement::FirstShowPlacement(QWidget* window, std::optional<QSize> outerSize)
    : QObject(window), m_window(window), m_outerSize(outerSize)
{
    window->installEventFilter(this);
    m_frameWatch.setInterval(kFrameWatchInterval);
    connect(&m_frameWatch, &QTimer::timeout, this, &FirstShowPlacement::checkFrame);
}

bool FirstShowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        m_window->removeEventFilter(this);
        place(QMargins());
        // The window manager frames the window some time after it is mapped and
        // tells no event of it; watch briefly for the frame to place it again.
        m_frameChecksLeft = kFrameWatchLimit / kFrameWatchInterval;
        m_frameWatch.start();
    }
    return false;
}

void FirstShowPlacement::checkFrame()
{
    // Ask only once the window is on screen: the platform keeps the first answer
    // it gets, and one taken before the frame exists would stay empty.
    const QWindow* handle = m_window->windowHandle();
    const bool known = handle != nullptr && handle->isExposed() && !handle->frameMargins().isNull();
    if (known) {
        place(handle->frameMargins());
    }
    if (known || --m_frameChecksLeft <= 0) {
        m_frameWatch.stop();
    }
}

void FirstShowPlacement::place(const QMargins& frame)
{
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = m_outerSize ? *m_outerSize - frameExtra : m_window->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint outerOrigin = centredOrigin(screen->geometry().size(), client + frameExtra);
    // Placed by the client area: window managers differ in how they read a
    // request for the frame's corner.
    m_window->setGeometry(QRect(outerOrigin + QPoint(frame.left(), frame.top()), client));
}
