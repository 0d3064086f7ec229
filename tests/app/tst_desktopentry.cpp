// SPDX-License-Identifier: MIT
// The program and its desktop entry name each other: the application object
// gives the entry's base name, which Wayland compositors take as the windows'
// app id and match to the installed entry, and the entry starts this program
// and asks for start-up notification, which the toolkit ends when the first
// window maps.
#include "testapp.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// The value of `key` in the entry's [Desktop Entry] group.
QString entryValue(const QString& entry, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void programAndEntryNameEachOther_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("starts this program") << "Exec" << OLVIRTA_PROGRAM_NAME;
        QTest::newRow("asks for start-up notification") << "StartupNotify"
                                                        << "true";
        QTest::newRow("opens a window, no terminal") << "Terminal"
                                                     << "false";
    }
    void programAndEntryNameEachOther()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFile file(QStringLiteral(OLVIRTA_DESKTOP_ENTRY));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString entry = QString::fromUtf8(file.readAll());
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(file.fileName()).fileName());
        QCOMPARE(entryValue(entry, key), value);
    }
};

OLVIRTA_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
