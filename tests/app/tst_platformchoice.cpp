// SPDX-License-Identifier: MIT
// Which window system the program asks Qt for, from the environment alone:
// the program reads no command line (window_arguments checks that -platform
// given there changes nothing).

#include "app/windowsystem.h"

#include <QTest>

class TestPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    void platformToAskFor_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("X11 desktop")
            << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("xcb");
        QTest::newRow("Wayland desktop with XWayland")
            << QByteArray() << QByteArray(":1") << QByteArray("wayland-0") << QByteArray("xcb");
        QTest::newRow("Wayland desktop without XWayland")
            << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland");
        QTest::newRow("user's variable wins")
            << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("neither: Qt reports it")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }
    void platformToAskFor()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QCOMPARE(::platformToAskFor(variable, display, waylandDisplay), platform);
    }
};

QTEST_APPLESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
