// SPDX-License-Identifier: MIT
#include "desktop/frameextents.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* x, std::string_view name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootOf(xcb_connection_t* x, xcb_window_t window)
{
    const ReplyPtr<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace

QMargins frameFromExtents(const std::array<std::uint32_t, 4>& values)
{
    const auto side = [&values](int index) { return static_cast<std::int32_t>(values[index]); };
    return {side(0), side(2), side(1), side(3)};
}

bool isPlausibleFrame(const QMargins& frame, const QSize& window)
{
    const bool negative =
        frame.left() < 0 || frame.right() < 0 || frame.top() < 0 || frame.bottom() < 0;
    // Summed in 64 bits: each side may be as large as an int holds.
    const auto across = static_cast<qint64>(frame.left()) + frame.right();
    const auto down = static_cast<qint64>(frame.top()) + frame.bottom();
    return !negative && across < window.width() && down < window.height();
}

void announceDialogFrame(const QWindow& window)
{
    xcb_connection_t* x = connection();
    if (x == nullptr) {
        return;
    }
    // The Motif window manager's hints: flags, functions, decorations, input
    // mode, status.
    constexpr std::uint32_t kFunctionsGiven = 1;
    constexpr std::uint32_t kDecorationsGiven = 2;
    constexpr std::uint32_t kMove = 4;
    constexpr std::uint32_t kClose = 32;
    constexpr std::uint32_t kBorder = 2;
    constexpr std::uint32_t kTitle = 8;
    constexpr std::uint32_t kMenu = 16;
    const std::array<std::uint32_t, 5> hints{kFunctionsGiven | kDecorationsGiven, kMove | kClose,
                                             kBorder | kTitle | kMenu, 0, 0};
    const xcb_atom_t motif = internAtom(x, "_MOTIF_WM_HINTS");
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), motif,
                        motif, 32, hints.size(), hints.data());
    xcb_flush(x);
}

FrameExtentsWatch::FrameExtentsWatch(const QWindow& window,
                                     std::function<void(const QMargins&)> changed)
    : m_window(static_cast<std::uint32_t>(window.winId())), m_changed(std::move(changed))
{
    xcb_connection_t* x = connection();
    if (x == nullptr) {
        return;
    }
    m_root = rootOf(x, m_window);
    m_extentsAtom = internAtom(x, "_NET_FRAME_EXTENTS");
    m_requestAtom = internAtom(x, "_NET_REQUEST_FRAME_EXTENTS");
    // Our windows already ask for property changes: Qt selects them.
    qGuiApp->installNativeEventFilter(this);
}

FrameExtentsWatch::~FrameExtentsWatch() = default;

bool FrameExtentsWatch::available()
{
    return connection() != nullptr;
}

void FrameExtentsWatch::request()
{
    xcb_connection_t* x = connection();
    if (x == nullptr || m_root == XCB_WINDOW_NONE) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_requestAtom;
    // Sent to the root window, where the window manager listens (EWMH).
    xcb_send_event(x, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

bool FrameExtentsWatch::answersRequests() const
{
    xcb_connection_t* x = connection();
    if (x == nullptr || m_root == XCB_WINDOW_NONE) {
        return false;
    }
    const xcb_atom_t supported = internAtom(x, "_NET_SUPPORTED");
    constexpr std::uint32_t kMostAtoms = 4096;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, m_root, supported, XCB_ATOM_ATOM, 0, kMostAtoms), nullptr));
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, m_requestAtom) != atoms + count;
}

std::optional<QMargins> FrameExtentsWatch::current() const
{
    xcb_connection_t* x = connection();
    if (x == nullptr || m_extentsAtom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, m_window, m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    std::array<std::uint32_t, 4> values{};
    if (!reply || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != static_cast<int>(sizeof(values))) {
        return std::nullopt;
    }
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof(values));
    return frameFromExtents(values);
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                          qintptr* /*result*/)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr std::uint8_t kSentFlag = 0x80;
    if ((event->response_type & ~kSentFlag) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window != m_window || property->atom != m_extentsAtom ||
        property->state != XCB_PROPERTY_NEW_VALUE) {
        return false;
    }
    if (const std::optional<QMargins> frame = current()) {
        m_changed(*frame);
    }
    return false; // Qt may want it too
}
