#include "platform/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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
}

bool FirstShowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || m_stage == Stage::Done) {
        return false;
    }
    if (event->type() == QEvent::Show && m_stage == Stage::NotShown) {
        m_stage = Stage::WaitingForFrame;
        place();
    } else if (m_stage == Stage::WaitingForFrame && frameIsKnown()) {
        // The frame is in place by the first paint or geometry change after mapping.
        m_stage = Stage::Done;
        place();
    }
    return false;
}

bool FirstShowPlacement::frameIsKnown() const
{
    return m_window->windowHandle() != nullptr &&
           !m_window->windowHandle()->frameMargins().isNull();
}

void FirstShowPlacement::place()
{
    const QMargins frame =
        m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    QSize outer = m_window->size() + frameExtra;
    if (m_outerSize) {
        outer = *m_outerSize;
        m_window->resize(outer - frameExtra);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = centredOrigin(screen->geometry().size(), outer);
    // Placed by its client area, from the frame the platform reports: move()
    // goes by the widget's own record of its frame, which can still be empty
    // just after the window manager has framed the window.
    m_window->setGeometry(QRect(origin + QPoint(frame.left(), frame.top()), m_window->size()));
}
