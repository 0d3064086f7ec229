// SPDX-License-Identifier: MIT
// The program started where no window system can be reached: one line on
// standard error that names the display, exit code 1, no abort.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// A display number no X server listens on: neither a socket file nor an
// abstract socket of that name exists on this machine.
QString unusedDisplay()
{
    QFile unixSockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening =
        unixSockets.open(QIODevice::ReadOnly) ? unixSockets.readAll() : QByteArray();
    for (int number = 4711;; ++number) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        if (!QFile::exists(QString::fromLatin1(socket)) && !listening.contains(socket + '\n')) {
            return QStringLiteral(":%1").arg(number);
        }
    }
}

} // namespace

class TestNoDisplay : public QObject {
    Q_OBJECT
private slots:
    void startWithoutDisplay_data()
    {
        QTest::addColumn<bool>("displaySet");
        QTest::addColumn<QString>("display");
        QTest::newRow("DISPLAY names no server") << true << unusedDisplay();
        QTest::newRow("DISPLAY empty") << true << QString();
        QTest::newRow("DISPLAY not set") << false << QString();
    }
    void startWithoutDisplay()
    {
        QFETCH(bool, displaySet);
        QFETCH(QString, display);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The window system Qt picks by itself, X11 here.
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                 "DISPLAY", "QT_LOGGING_RULES"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (displaySet) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(QDir::tempPath());
        program.start(QStringLiteral(OLVIRTA_PATH), {});
        QVERIFY(program.waitForFinished(60000));

        const QString error = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort, no core
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(error.endsWith(u'\n') && error.count(u'\n') == 1,
                 qPrintable(QStringLiteral("not one line: ") + error));
        QVERIFY2(error.contains(QStringLiteral("display")), qPrintable(error));
        if (displaySet) {
            QVERIFY2(error.contains(u'"' + display + u'"'), qPrintable(error));
        } else {
            QVERIFY2(error.contains(QStringLiteral("DISPLAY is not set")), qPrintable(error));
        }
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
