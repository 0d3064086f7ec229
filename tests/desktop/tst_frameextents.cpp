// SPDX-License-Identifier: MIT
// A window placed by the frame that the window manager reports, on a real X
// server where the test plays the window manager's part in frame reports: it
// answers the request for the frame before the window is mapped, or reports a
// frame only later, or reports one that cannot be a frame.

#include "desktop/frameextents.h"
#include "desktop/windowplacement.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <xcb/xcb.h>

namespace {

using Extents = std::array<std::uint32_t, 4>; // left, right, top, bottom

constexpr QSize kOuterSize(591, 308);

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// A connection of the test's own, which acts as the window manager does.
class StandInManager {
public:
    StandInManager()
        : m_x(xcb_connect(nullptr, nullptr)),
          m_root(xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root),
          m_extents(atom("_NET_FRAME_EXTENTS")), m_request(atom("_NET_REQUEST_FRAME_EXTENTS")),
          m_supported(atom("_NET_SUPPORTED"))
    {
    }
    ~StandInManager()
    {
        xcb_delete_property(m_x, m_root, m_supported);
        xcb_flush(m_x);
        xcb_disconnect(m_x);
    }
    StandInManager(const StandInManager&) = delete;
    StandInManager& operator=(const StandInManager&) = delete;

    // Announces on the root window that requests for the frame are answered.
    void announceAnswers()
    {
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_root, m_supported, XCB_ATOM_ATOM, 32, 1,
                            &m_request);
        round();
    }

    void report(xcb_window_t window, const Extents& extents)
    {
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, window, m_extents, XCB_ATOM_CARDINAL, 32, 4,
                            extents.data());
        round();
    }

    // The window's place and size in root coordinates.
    QRect geometry(xcb_window_t window)
    {
        const ReplyPtr<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr));
        const ReplyPtr<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
            m_x, xcb_translate_coordinates(m_x, window, m_root, 0, 0), nullptr));
        if (!size || !place) {
            return {};
        }
        return {place->dst_x, place->dst_y, size->width, size->height};
    }

    // Watches the root window on a thread of its own until the first window
    // that asks for its frame is mapped; answers the request with `answer`
    // unless it is empty. Records the window's geometry as it is mapped.
    void watchFirstWindow(std::optional<Extents> answer)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, m_root, XCB_CW_EVENT_MASK, &mask);
        round();
        m_thread = std::thread([this, answer] { watch(answer); });
    }

    // Answers only once `go` is set, and notes whether the window was mapped
    // by then.
    void answerOnceSet(const std::atomic<bool>& go) { m_answerWhen = &go; }

    // Waits for the window to be mapped, with the event loop running.
    bool mapped()
    {
        return QTest::qWaitFor([this] { return m_mapped.load(); }, 20000);
    }
    void joinWatch()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
    }

    xcb_window_t window() const { return m_window; }
    xcb_atom_t extentsAtom() const { return m_extents; }
    bool requestedBeforeMap() const { return m_requestedBeforeMap; }
    bool mappedBeforeAnswer() const { return m_mappedBeforeAnswer; }
    QRect geometryAtMap() const { return m_geometryAtMap; }

private:
    xcb_atom_t atom(std::string_view name)
    {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_x, xcb_intern_atom(m_x, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr));
        return reply->atom;
    }
    // A round trip: what was sent before has been done when it returns.
    void round() { free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr)); }

    void watch(std::optional<Extents> answer)
    {
        while (!m_stop && !m_mapped) {
            const ReplyPtr<xcb_generic_event_t> event(xcb_poll_for_event(m_x));
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const int type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (message->type == m_request && m_window == XCB_WINDOW_NONE) {
                    m_window = message->window;
                    if (answer) {
                        awaitGo();
                        m_mappedBeforeAnswer = isMapped(m_window);
                        report(m_window, *answer);
                    }
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (map->window == m_window) {
                    m_requestedBeforeMap = true;
                    m_geometryAtMap = geometry(m_window);
                    m_mapped = true;
                } else if (m_window == XCB_WINDOW_NONE) {
                    // Mapped before it asked: note it, and keep waiting.
                    m_window = map->window;
                    m_geometryAtMap = geometry(m_window);
                    m_mapped = true;
                }
            }
        }
    }

    void awaitGo()
    {
        while (m_answerWhen != nullptr && !*m_answerWhen && !m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool isMapped(xcb_window_t window)
    {
        const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, window), nullptr));
        return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    xcb_connection_t* m_x;
    xcb_window_t m_root;
    xcb_atom_t m_extents;
    xcb_atom_t m_request;
    xcb_atom_t m_supported;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_mapped = false;
    std::atomic<xcb_window_t> m_window = XCB_WINDOW_NONE;
    bool m_requestedBeforeMap = false;
    const std::atomic<bool>* m_answerWhen = nullptr;
    bool m_mappedBeforeAnswer = false;
    QRect m_geometryAtMap;
};

// Counts the reports of a frame that reach the program's own connection.
class ReportCounter : public QAbstractNativeEventFilter {
public:
    ReportCounter(xcb_window_t window, xcb_atom_t extents) : m_window(window), m_extents(extents)
    {
        qApp->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType != "xcb_generic_event_t" ||
            (event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == m_window && property->atom == m_extents) {
            ++m_count;
        }
        return false;
    }
    int count() const { return m_count; }

private:
    xcb_window_t m_window;
    xcb_atom_t m_extents;
    int m_count = 0;
};

// Whether the application's accessible tree, which screen readers read, holds
// the window.
bool inAccessibleTree(const QWidget& window)
{
    const QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < application->childCount(); ++i) {
        if (application->child(i)->object() == &window) {
            return true;
        }
    }
    return false;
}

QRect clientFor(const QMargins& frame, const QSize& outer, const QSize& screen)
{
    const QPoint origin = centredOrigin(screen, outer);
    return {origin + QPoint(frame.left(), frame.top()),
            outer - QSize(frame.left() + frame.right(), frame.top() + frame.bottom())};
}

} // namespace

class TestFrameExtents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // under_xvfb.sh gives it one, or skips the test.
        QVERIFY2(FrameExtentsWatch::available(), "not running on an X server");
        m_screen = QGuiApplication::primaryScreen()->geometry().size();
    }

    void answeredBeforeTheWindowIsMapped()
    {
        StandInManager manager;
        manager.announceAnswers();
        manager.watchFirstWindow(Extents{1, 1, 20, 5});
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        QVERIFY2(manager.requestedBeforeMap(), "the window was mapped before it asked");
        // Mapped at once where it belongs, never larger than designed.
        QCOMPARE(manager.geometryAtMap(), clientFor({1, 20, 1, 5}, kOuterSize, m_screen));
    }

    void answeredWhileTheEventLoopRuns()
    {
        // The answer comes only once the program's event loop has run after
        // the showing: a window that waited for it without letting the loop
        // run would be mapped first, unframed.
        StandInManager manager;
        manager.announceAnswers();
        std::atomic<bool> loopRan = false;
        manager.answerOnceSet(loopRan);
        manager.watchFirstWindow(Extents{1, 1, 20, 5});
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        QTimer::singleShot(0, &window, [&loopRan] { loopRan = true; });
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        QVERIFY2(!manager.mappedBeforeAnswer(), "the window was mapped before the answer came");
        QCOMPARE(manager.geometryAtMap(), clientFor({1, 20, 1, 5}, kOuterSize, m_screen));
    }

    void mappedWithoutTheAnnouncedAnswer()
    {
        // A window manager that announces answering but stays silent: the
        // window is mapped once the wait is over, by its client area, and the
        // frame reported later places it again.
        StandInManager manager;
        manager.announceAnswers();
        manager.watchFirstWindow(std::nullopt);
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        QCOMPARE(manager.geometryAtMap(), clientFor({}, kOuterSize, m_screen));
        manager.report(manager.window(), {0, 0, 41, 0});
        QTRY_COMPARE(manager.geometry(manager.window()),
                     clientFor({0, 41, 0, 0}, kOuterSize, m_screen));
    }

    void reportedOnlyAfterTheWindowIsMapped()
    {
        StandInManager manager;
        manager.watchFirstWindow(std::nullopt);
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        QVERIFY(manager.requestedBeforeMap());
        // Nothing known yet: placed by the client area alone.
        QCOMPARE(manager.geometryAtMap(), clientFor({}, kOuterSize, m_screen));
        manager.report(manager.window(), {0, 0, 41, 0});
        QTRY_COMPARE(manager.geometry(manager.window()),
                     clientFor({0, 41, 0, 0}, kOuterSize, m_screen));
    }

    void implausibleReportsIgnored_data()
    {
        QTest::addColumn<quint32>("left");
        QTest::addColumn<quint32>("right");
        QTest::addColumn<quint32>("top");
        QTest::addColumn<quint32>("bottom");
        // What the parent windows' geometry gave while KWin was framing.
        QTest::newRow("negative") << quint32(-216) << quint32(-217) << quint32(-77)
                                  << quint32(-230);
        QTest::newRow("as wide as the window") << 300u << 291u << 20u << 5u;
        QTest::newRow("as high as the window") << 1u << 1u << 300u << 8u;
    }
    void implausibleReportsIgnored()
    {
        QFETCH(quint32, left);
        QFETCH(quint32, right);
        QFETCH(quint32, top);
        QFETCH(quint32, bottom);
        StandInManager manager;
        manager.watchFirstWindow(std::nullopt);
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        const QRect unframed = clientFor({}, kOuterSize, m_screen);
        QTRY_COMPARE(manager.geometry(manager.window()), unframed);

        ReportCounter reports(manager.window(), manager.extentsAtom());
        manager.report(manager.window(), {left, right, top, bottom});
        QTRY_COMPARE(reports.count(), 1);
        // Whatever the report set going has run by now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(manager.geometry(manager.window()), unframed);
        QCOMPARE(window.geometry(), unframed);

        // A plausible report after it still counts.
        manager.report(manager.window(), {5, 5, 29, 5});
        QTRY_COMPARE(manager.geometry(manager.window()),
                     clientFor({5, 29, 5, 5}, kOuterSize, m_screen));
    }

    void changedFrameFollowed()
    {
        StandInManager manager;
        manager.announceAnswers();
        manager.watchFirstWindow(Extents{1, 1, 20, 5});
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        manager.report(manager.window(), {5, 5, 29, 5});
        QTRY_COMPARE(manager.geometry(manager.window()),
                     clientFor({5, 29, 5, 5}, kOuterSize, m_screen));
    }

    void clientAreaKeptWithoutAnOuterSize()
    {
        // The About box: its client area is fixed, the frame goes around it.
        StandInManager manager;
        manager.announceAnswers();
        manager.watchFirstWindow(Extents{5, 5, 29, 5});
        QWidget window;
        window.setFixedSize(343, 266);
        new FirstShowPlacement(&window, std::nullopt);
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        const QSize outer(343 + 10, 266 + 34);
        QCOMPARE(manager.geometryAtMap(), clientFor({5, 29, 5, 5}, outer, m_screen));
    }

    void hiddenWindowStaysOutOfTheAccessibleTree()
    {
        // Screen readers keep the state of a window they saw hidden, and Qt
        // tells them only "showing" when it is shown: a window made before
        // its first showing, like the About box, would stay invisible to them.
        StandInManager manager;
        manager.announceAnswers();
        manager.watchFirstWindow(Extents{5, 5, 29, 5});
        QWidget window;
        new FirstShowPlacement(&window, kOuterSize);
        QCoreApplication::processEvents();
        QVERIFY(!window.testAttribute(Qt::WA_WState_Created));
        QVERIFY(!inAccessibleTree(window));
        window.show();
        QVERIFY(manager.mapped());
        manager.joinWatch();
        QVERIFY(manager.requestedBeforeMap());
        QCOMPARE(manager.geometryAtMap(), clientFor({5, 29, 5, 5}, kOuterSize, m_screen));
        QVERIFY(inAccessibleTree(window));
    }

private:
    QSize m_screen;
};

QTEST_MAIN(TestFrameExtents)
#include "tst_frameextents.moc"
