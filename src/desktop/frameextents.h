// SPDX-License-Identifier: MIT
#pragma once

// The frame that an X11 window manager draws around a top-level window, as it
// reports it in the window's _NET_FRAME_EXTENTS property (EWMH). That property
// is the only account of the frame we trust: the geometry of the windows the
// manager wraps around ours may hold invisible shadows, or nothing yet while it
// is still building the frame.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

// The frame from the property's four values, in its order: left, right, top,
// bottom. The values are unsigned on the wire; read as signed, so that a value
// no frame can have shows as negative.
QMargins frameFromExtents(const std::array<std::uint32_t, 4>& values);

// Whether `frame` can be the frame of a window of size `window`: no side is
// negative, and the frame leaves some of the window inside it.
bool isPlausibleFrame(const QMargins& frame, const QSize& window);

// Tells the X11 window manager, in the window's _MOTIF_WM_HINTS, that a
// dialog's frame offers moving and closing only, with a title bar, a border and
// a window menu: no resizing, minimising or maximising. Qt announces resizing
// for every window. Call after the native window is made and before it is
// mapped; elsewhere than on X11 it does nothing.
void announceDialogFrame(const QWindow& window);

// Asks for and follows the frame of one top-level window. Works on X11 only
// (see available()); elsewhere it reports nothing.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
public:
    // `window` must have its native window already. `changed` is called with
    // each frame the window manager reports from now on, plausible or not.
    FrameExtentsWatch(const QWindow& window, std::function<void(const QMargins&)> changed);
    ~FrameExtentsWatch() override;
    FrameExtentsWatch(const FrameExtentsWatch&) = delete;
    FrameExtentsWatch& operator=(const FrameExtentsWatch&) = delete;

    // Whether the program runs on X11, where window managers report frames.
    static bool available();

    // Asks the window manager to report the frame it will draw, which it may do
    // before the window is mapped. Window managers that announce this request
    // answer it; others report the frame once they have framed the window.
    void request();

    // Whether the window manager announces that it answers request().
    bool answersRequests() const;

    // The frame reported now, if any.
    std::optional<QMargins> current() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t m_window;
    std::uint32_t m_root = 0;
    std::uint32_t m_extentsAtom = 0;
    std::uint32_t m_requestAtom = 0;
    std::function<void(const QMargins&)> m_changed;
};
