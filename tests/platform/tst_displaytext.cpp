// SPDX-License-Identifier: MIT
// Names as the user reads them: every name shows as itself where it can, and
// two names that differ never show alike.

#include "platform/displaytext.h"

#include <QSet>
#include <QTest>

// Feeds raw file-name bytes to displayText and checks the text that comes back. Qt Test pairs
// shown with shown_data by name and runs it once for each row, which fixes the exact spelling of
// one case. namesThatLookAlikeShowApart then checks a whole list for clashes, whatever the
// spelling. The rows expect readable UTF-8 to stay, other bytes to become \xHH one by one, and a
// backslash to be doubled only where it could be misread.
class TestDisplayText : public QObject {
    Q_OBJECT
private slots:
    void shown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("Logo.bmp") << QStringLiteral("Logo.bmp");
        // The literal is split because a hex escape takes every hex digit after it, so the "e" of
        // "ek" would join \xa7.
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa7i\xc3\xa7"
                                             "ek.bmp")
                               << QStringLiteral("çiçek.bmp");
        QTest::newRow("outside the basic plane")
            << QByteArray("\xf0\x9f\x98\x80.bmp") << QStringLiteral("\U0001F600.bmp");
        // E9 opens a three-byte sequence, but the dot cannot continue it, so E9 alone is escaped
        // and the dot stays.
        QTest::newRow("Latin-1 byte")
            << QByteArray("caf\xe9.bmp") << QStringLiteral("caf\\xE9.bmp");
        QTest::newRow("two bad bytes")
            << QByteArray("\xff\xfe.bmp") << QStringLiteral("\\xFF\\xFE.bmp");
        QTest::newRow("a character cut short")
            << QByteArray("a\xe2\x82") << QStringLiteral("a\\xE2\\x82");
        // Decoded loosely, C0 AF gives 0x2F, a slash; UTF-8 forbids this longer form, so both
        // bytes are escaped.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\\xC0\\xAF");
        QTest::newRow("surrogate")
            << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xED\\xA0\\x80");
        // These bytes would decode to 0x110000, one past the last code point.
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xF4\\x90\\x80\\x80");
        QTest::newRow("line feed") << QByteArray("a\nb.bmp") << QStringLiteral("a⏎b.bmp");
        // A line feed already shows as this mark, so a real U+23CE has to be escaped or the two
        // names would look the same.
        QTest::newRow("the line feed mark itself") << QByteArray("a\xe2\x8f\x8e"
                                                                 "b.bmp")
                                                   << QStringLiteral("a\\xE2\\x8F\\x8Eb.bmp");
        QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a\\x09b");
        QTest::newRow("carriage return") << QByteArray("a\rb") << QStringLiteral("a\\x0Db");
        QTest::newRow("delete") << QByteArray("a\x7f"
                                              "b")
                                << QStringLiteral("a\\x7Fb");
        // U+0085 is valid UTF-8 but a control character; its two stored bytes are shown, not its
        // code point.
        QTest::newRow("C1 control") << QByteArray("a\xc2\x85"
                                                  "b")
                                    << QStringLiteral("a\\xC2\\x85b");
        // Left in place, U+202E would make the rest read backwards, as "exe.bmp".
        QTest::newRow("right-to-left override") << QByteArray("a\xe2\x80\xae"
                                                              "pmb.exe")
                                                << QStringLiteral("a\\xE2\\x80\\xAEpmb.exe");
        QTest::newRow("zero-width space") << QByteArray("a\xe2\x80\x8b"
                                                        "b")
                                          << QStringLiteral("a\\xE2\\x80\\x8Bb");
        // The joiner is invisible too, but it binds the two emoji into one picture, so it is kept.
        QTest::newRow("zero-width joiner stays")
            << QByteArray("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb")
            << QStringLiteral("\U0001F469\u200D\U0001F4BB");
        QTest::newRow("lone backslash") << QByteArray("a\\b") << QStringLiteral("a\\b");
        QTest::newRow("backslash at the end") << QByteArray("a\\") << QStringLiteral("a\\");
        // The name holds a typed backslash, x, F, F; undoubled it would pass for the escaped byte
        // FF.
        QTest::newRow("backslash before x and hex")
            << QByteArray("\\xFF.bmp") << QStringLiteral("\\\\xFF.bmp");
        QTest::newRow("backslash before x and no hex")
            << QByteArray("\\xyz") << QStringLiteral("\\xyz");
        // The backslash is doubled before the escape; left single, the result would equal that of
        // the typed \xFF above.
        QTest::newRow("backslash before a bad byte")
            << QByteArray("\\\xff") << QStringLiteral("\\\\\\xFF");
        // Two become three: the first is doubled because a backslash follows it, the second stays
        // single before "b".
        QTest::newRow("two backslashes") << QByteArray("a\\\\b") << QStringLiteral("a\\\\\\b");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void shown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(displayText(bytes), shown);
    }

    // Names made to look alike, each shown its own way.
    void namesThatLookAlikeShowApart()
    {
        // Entries must differ in their bytes, since a repeated name would fail the size check
        // below.
        const QList<QByteArray> names = {"a b.bmp",
                                         "a\nb.bmp",
                                         "a\tb.bmp",
                                         "a\xe2\x8f\x8e"
                                         "b.bmp",
                                         "a\xff.bmp",
                                         "a\xfe.bmp",
                                         "a\xef\xbf\xbd.bmp",
                                         "a\\xFF.bmp",
                                         "a\\\xff.bmp",
                                         "a\\\\xFF.bmp",
                                         "a\\\\\xff.bmp",
                                         "a\xe2\x80\x8b"
                                         "b.bmp",
                                         "ab.bmp",
                                         "a\\b.bmp",
                                         "a\\\\b.bmp"};
        QSet<QString> shown;
        for (const QByteArray& name : names) {
            shown.insert(displayText(name));
        }
        // A set keeps equal texts once, so any two names shown alike leave it smaller than the
        // list.
        QCOMPARE(shown.size(), names.size());
    }
};

QTEST_APPLESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
