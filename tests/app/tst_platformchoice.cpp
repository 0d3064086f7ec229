// SPDX-License-Identifier: MIT
// Which window system the program asks Qt for, from the environment and the
// command line it is started with.

#include "app/windowsystem.h"

#include <QTest>
#include <vector>

class TestPlatformChoice : public QObject {
    Q_OBJECT
private slots:
    void platformToAskFor_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("argument");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("X11 desktop")
            << QByteArray() << false << QByteArray(":0") << QByteArray() << QByteArray("xcb");
        QTest::newRow("Wayland desktop with XWayland")
            << QByteArray() << false << QByteArray(":1") << QByteArray("wayland-0")
            << QByteArray("xcb");
        QTest::newRow("Wayland desktop without XWayland")
            << QByteArray() << false << QByteArray() << QByteArray("wayland-0")
            << QByteArray("wayland");
        QTest::newRow("user's variable wins") << QByteArray("wayland") << false << QByteArray(":1")
                                              << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("user's argument wins")
            << QByteArray() << true << QByteArray(":1") << QByteArray("wayland-0") << QByteArray();
        QTest::newRow("neither: Qt reports it")
            << QByteArray() << false << QByteArray() << QByteArray() << QByteArray();
    }
    void platformToAskFor()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, argument);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QCOMPARE(::platformToAskFor(variable, argument, display, waylandDisplay), platform);
    }

    void hasPlatformArgument_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<bool>("named");
        QTest::newRow("none") << QByteArrayList{"olvirta"} << false;
        QTest::newRow("-platform") << QByteArrayList{"olvirta", "-platform", "wayland"} << true;
        QTest::newRow("--platform") << QByteArrayList{"olvirta", "--platform", "xcb"} << true;
        QTest::newRow("without a name") << QByteArrayList{"olvirta", "-platform"} << false;
        QTest::newRow("program named so") << QByteArrayList{"-platform", "x"} << false;
        QTest::newRow("another option") << QByteArrayList{"olvirta", "-platformx", "xcb"} << false;
    }
    void hasPlatformArgument()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(bool, named);
        std::vector<char*> argv;
        for (QByteArray& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        QCOMPARE(::hasPlatformArgument(static_cast<int>(arguments.size()), argv.data()), named);
    }
};

QTEST_APPLESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
