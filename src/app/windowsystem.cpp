// SPDX-License-Identifier: MIT
#include "app/windowsystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler g_previousHandler = nullptr;
// Qt may report from a thread of its own while it connects.
std::mutex g_heldMessagesLock;
QList<HeldMessage> g_heldMessages;

QByteArray copyOf(const char* text)
{
    return text != nullptr ? QByteArray(text) : QByteArray();
}

const char* orNull(const QByteArray& text)
{
    return text.isNull() ? nullptr : text.constData();
}

[[noreturn]] void reportNoDisplay()
{
    // Qt's own account (a plugin that could not be loaded, a hint to reinstall)
    // misleads: what is missing is the display.
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        std::fprintf(stderr, "Olvirta: cannot open the display \"%s\" (DISPLAY).\n",
                     qgetenv("DISPLAY").constData());
    } else {
        std::fprintf(stderr, "Olvirta: cannot open a display: DISPLAY is not set.\n");
    }
    std::fflush(stderr);
    // Nothing has been made that needs tearing down, and returning would let
    // Qt abort.
    std::_Exit(1);
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        reportNoDisplay();
    }
    const std::lock_guard lock(g_heldMessagesLock);
    g_heldMessages.append({type, copyOf(context.file), context.line, copyOf(context.function),
                           copyOf(context.category), text});
}

void askForPlatform()
{
    const QByteArray platform = platformToAskFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                                                 qgetenv("WAYLAND_DISPLAY"));
    if (!platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform);
    }
}

} // namespace

QByteArray platformToAskFor(const QByteArray& platformVariable, const QByteArray& display,
                            const QByteArray& waylandDisplay)
{
    if (!platformVariable.isEmpty()) {
        return {};
    }
    // On a Wayland desktop that runs XWayland, X11 is asked for: there the
    // window manager puts a window where the program places it and reports its
    // frame, so the window opens centred at its outer size. A native Wayland
    // client gets neither: the compositor places it and keeps the frame to
    // itself. Naming the platform also keeps Qt from first trying a Wayland
    // plugin that may not be installed, and warning about it.
    if (!display.isEmpty()) {
        return QByteArrayLiteral("xcb");
    }
    // No X server: natively, if there is a compositor to talk to.
    if (!waylandDisplay.isEmpty()) {
        return QByteArrayLiteral("wayland");
    }
    return {};
}

void beginWindowSystemConnection()
{
    askForPlatform();

    // Layouts scale themselves by the font's pixels per inch. Qt's device-pixel
    // scaling (from Xft.dpi, QT_FONT_DPI or the desktop's scale factors) would
    // scale them a second time and draw every bitmap pixel over several screen
    // pixels, so it is switched off and each bitmap pixel stays one screen pixel.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");

    g_previousHandler = qInstallMessageHandler(holdMessage);
}

void endWindowSystemConnection()
{
    qInstallMessageHandler(g_previousHandler);
    QList<HeldMessage> held;
    {
        const std::lock_guard lock(g_heldMessagesLock);
        held.swap(g_heldMessages);
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(orNull(message.file), message.line,
                                         orNull(message.function), orNull(message.category));
        qt_message_output(message.type, context, message.text);
    }
}

void endBeforeWindowSystemTeardown(int exitCode)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    std::fflush(nullptr);
    // Qt's Wayland plugin can wait for ever as it disconnects (one of its event
    // threads stopped while the main thread had prepared a read, and the other
    // waits for that read), and nothing of ours is left to tear down.
    std::_Exit(exitCode);
}
