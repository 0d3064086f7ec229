// SPDX-License-Identifier: MIT
#include "desktop/windowplacement.h"

#include "desktop/frameextents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtWidgets/private/qwidget_p.h>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {
// Window managers that announce answering the request answer within some tens
// of milliseconds; the window waits that long, shown but not yet mapped, to
// open at its place.
constexpr auto kAnswerWait = 250ms;
// Others frame the window after it is mapped, later still on a loaded machine.
constexpr auto kFrameWatchLimit = 5000ms;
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
    m_watchEnd.setSingleShot(true);
    m_watchEnd.setInterval(kFrameWatchLimit);
    connect(&m_watchEnd, &QTimer::timeout, this, &FirstShowPlacement::endWatch);
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(kAnswerWait);
    connect(&m_answerWait, &QTimer::timeout, this, &FirstShowPlacement::mapHeldWindow);
}

FirstShowPlacement::~FirstShowPlacement() = default;

bool FirstShowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Shown, but not yet mapped: placed now, it opens where it belongs.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        m_window->removeEventFilter(this);
        requestFrame();
        placeFirstTime();
    } else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
        // Qt's own frame is there once the window is on screen.
        watched->removeEventFilter(this);
        frameReported(m_window->windowHandle()->frameMargins());
        endWatch();
    }
    return false;
}

void FirstShowPlacement::requestFrame()
{
    // Asked only now that Qt has made the native window for the showing, never
    // earlier: a hidden top-level window with a native one is in the
    // accessibility tree, where screen readers keep its hidden state, and Qt
    // tells them only that it is showing when it is shown, never that it is
    // visible. Orca then takes the shown window for an invisible one.
    QWindow* handle = m_window->windowHandle();
    if (handle == nullptr || !FrameExtentsWatch::available()) {
        return;
    }
    m_frames = std::make_unique<FrameExtentsWatch>(
        *handle, [this](const QMargins& frame) { frameReported(frame); });
    m_frames->request();
}

void FirstShowPlacement::placeFirstTime()
{
    m_watching = true;
    if (!m_frames) {
        // Without X11, Qt knows the frame itself: it draws it (Wayland's
        // client-side decorations) or makes it up (the offscreen platform).
        // On X11 it would be read from the windows around ours.
        QWindow* handle = m_window->windowHandle();
        placeBy(handle != nullptr ? std::optional(handle->frameMargins()) : std::nullopt);
        if (handle != nullptr) {
            handle->installEventFilter(this);
        }
        return;
    }
    m_watchEnd.start();
    const std::optional<QMargins> frame = m_frames->current();
    if (frame || !m_frames->answersRequests()) {
        placeBy(frame);
        return;
    }
    // The window manager's answer comes as an event. Until it does, or until
    // the wait is over, the window is shown but not mapped: Qt makes it
    // visible (and the About box modal) without asking the window system to
    // show it, and the event loop goes on meanwhile.
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    m_mapHeld = true;
    m_answerWait.start();
}

void FirstShowPlacement::mapHeldWindow()
{
    if (!m_mapHeld) {
        return;
    }
    m_mapHeld = false;
    m_answerWait.stop();
    m_window->setAttribute(Qt::WA_DontShowOnScreen, false);
    placeBy(m_frames ? m_frames->current() : std::nullopt);
    // Hidden meanwhile (the program ending, say), it stays unmapped.
    if (m_window->isVisible()) {
        QWidgetPrivate::get(m_window)->show_sys();
    }
}

void FirstShowPlacement::placeBy(const std::optional<QMargins>& frame)
{
    if (frame && isPlausibleFrame(*frame, judgedSize())) {
        m_placedWith = frame;
        place(*frame);
    } else {
        place(QMargins());
    }
}

void FirstShowPlacement::frameReported(const QMargins& frame)
{
    // While the window waits for the answer, the first report ends the wait,
    // plausible or not; afterwards a new plausible one places the window
    // again. Either once the event that told of it has been handled.
    if (m_mapHeld) {
        QMetaObject::invokeMethod(this, &FirstShowPlacement::mapHeldWindow, Qt::QueuedConnection);
        return;
    }
    if (!m_watching || frame == m_placedWith || !isPlausibleFrame(frame, judgedSize())) {
        return;
    }
    m_placedWith = frame;
    QMetaObject::invokeMethod(
        this, [this, frame] { place(frame); }, Qt::QueuedConnection);
}

void FirstShowPlacement::endWatch()
{
    // From now on the window is the user's to move.
    m_watching = false;
    m_frames.reset();
}

QSize FirstShowPlacement::judgedSize() const
{
    // A frame is judged against the outer size it has to fit in, or else the
    // client area it goes around.
    return m_outerSize ? *m_outerSize : m_window->size();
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
