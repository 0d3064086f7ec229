// SPDX-License-Identifier: MIT
// The order of names in the folder list and the file list: the locale's
// collation without regard to case, ties on the bytes. CTest runs this under
// C.UTF-8, tr_TR.UTF-8 and en_US.UTF-8 (the last two made by the build with
// localedef); each run checks the table of its own locale.

#include "browserfixture.h"
#include "testapp.h"

#include "browser/nameorder.h"
#include "browser/tdirectorylistbox.h"
#include "browser/tfilelistbox.h"
#include "desktop/fonts.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

// The names of both tables; the lists get them as folders and as pictures.
const QStringList kNames = {"Zebra", "şeker", "ılık", "İnce",  "iki",   "Éclair", "eski",
                            "Çok",   "çiçek", "cuma", "sabah", "zaman", "apple",  "Apple"};

// Under tr_TR, c ç, ı i and s ş are letters of their own, in that order; İ is
// the capital of i. Names equal without case keep their byte order.
const QStringList kTurkish = {"Apple", "apple", "cuma", "çiçek", "Çok",   "Éclair", "eski",
                              "ılık",  "iki",   "İnce", "sabah", "şeker", "zaman",  "Zebra"};
// Under en_US, ç is c with a mark and ı a letter after i.
const QStringList kEnglish = {"Apple", "apple", "çiçek", "Çok",   "cuma",  "Éclair", "eski",
                              "iki",   "İnce",  "ılık",  "sabah", "şeker", "zaman",  "Zebra"};
// Under C, code points after case folding: every letter outside ASCII last.
const QStringList kCodePoints = {"Apple", "apple", "cuma", "eski",   "iki",  "sabah", "zaman",
                                 "Zebra", "çiçek", "Çok",  "Éclair", "İnce", "ılık",  "şeker"};

QString collationName()
{
    return QLocale().collation().name();
}

QStringList expectedOrder()
{
    const QString locale = collationName();
    return locale == QLatin1String("tr_TR")   ? kTurkish
           : locale == QLatin1String("en_US") ? kEnglish
                                              : kCodePoints;
}

QStringList withSuffix(const QStringList& names, const QString& suffix)
{
    QStringList result;
    for (const QString& name : names) {
        result << name + suffix;
    }
    return result;
}

int compareNames(const QByteArray& a, const QByteArray& b)
{
    return NameOrder().compare(QString::fromUtf8(a), a, QString::fromUtf8(b), b);
}

} // namespace

class TestNameOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("collation: %s", qPrintable(collationName())); }

    void bothListsUseTheLocalesOrder()
    {
        FolderTree tree;
        tree.add(withSuffix(kNames, QStringLiteral("/")));
        tree.add(withSuffix(kNames, QStringLiteral(".bmp")));
        const auto cwd = currentFolderFor(tree.root());
        TFileListBox files;
        TDirectoryListBox folders;
        files.setFont(formFont());
        folders.setFont(formFont());
        files.setMask(QStringLiteral("*.bmp"));
        folders.setFileList(&files);
        files.show();
        folders.show();

        const QStringList fileTexts = itemsOf(files);
        QStringList folderTexts;
        const auto& rows = folders.rows();
        for (size_t row = static_cast<size_t>(folders.currentFolderRow()) + 1; row < rows.size();
             ++row) {
            folderTexts << rows[row].text;
        }
        QCOMPARE(folderTexts, expectedOrder());
        QCOMPARE(fileTexts, withSuffix(expectedOrder(), QStringLiteral(".bmp")));
    }

    // The order is the one QCollator's sort keys give for the locale without
    // regard to case (the text case-folded first under C, whose keys are the
    // text itself), ties on the bytes: names of many scripts and forms.
    void sameOrderAsTheLocalesCollator()
    {
        const QStringList texts = {"Zebra",
                                   "şeker",
                                   "ılık",
                                   "İnce",
                                   "iki",
                                   "Éclair",
                                   "eski",
                                   "Çok",
                                   "çiçek",
                                   "cuma",
                                   "sabah",
                                   "zaman",
                                   "apple",
                                   "Apple",
                                   "APPLE",
                                   "äpfel",
                                   "Äpfel",
                                   "apfel",
                                   "e\u0301t\u00e9",
                                   "\u00e9t\u00e9",
                                   "ete",
                                   "file10",
                                   "file9",
                                   "file-1",
                                   "file_1",
                                   "file 1",
                                   "file.1",
                                   "_x",
                                   "~tilde",
                                   "#hash",
                                   "(paren)",
                                   "123",
                                   "١٢٣",
                                   "Ωmega",
                                   "ωmega",
                                   "Жук",
                                   "жук",
                                   "日本",
                                   "中文",
                                   "한국어",
                                   "😀smile",
                                   "\\xFF.bmp",
                                   "a⏎b",
                                   "a b",
                                   "a  b",
                                   "straße",
                                   "STRASSE",
                                   "ǅemal",
                                   "ǆemal",
                                   "ﬁle",
                                   "file",
                                   "Ångström",
                                   "angstrom",
                                   "ø",
                                   "o",
                                   "œuvre",
                                   "oeuvre",
                                   "",
                                   "\u200Bzero"};
        QList<QByteArray> names;
        for (const QString& text : texts) {
            names << text.toUtf8();
        }
        auto bytesOf = [&names](uint32_t i) { return QByteArrayView(names[int(i)]); };
        const std::vector<uint32_t> ours = NameOrder().sorted(
            size_t(texts.size()), [&texts](uint32_t i) { return texts[int(i)]; }, bytesOf);

        QCollator collator(QLocale().collation());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const bool cLocale = collator.locale().language() == QLocale::C;
        QList<QCollatorSortKey> keys;
        for (const QString& text : texts) {
            keys << collator.sortKey(cLocale ? text.toCaseFolded() : text);
        }
        std::vector<uint32_t> theirs(size_t(texts.size()));
        std::iota(theirs.begin(), theirs.end(), 0U);
        std::sort(theirs.begin(), theirs.end(), [&](uint32_t a, uint32_t b) {
            if (const int c = keys[int(a)].compare(keys[int(b)]); c != 0) {
                return c < 0;
            }
            return bytesOf(a).compare(bytesOf(b)) < 0;
        });

        auto listed = [&texts](const std::vector<uint32_t>& order) {
            QStringList list;
            for (const uint32_t i : order) {
                list << texts[int(i)];
            }
            return list;
        };
        QCOMPARE(listed(ours), listed(theirs));
    }

    // What holds in every locale.
    void pairs_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("case is ignored") << QByteArray("apple") << QByteArray("Banana") << -1;
        QTest::newRow("equal without case: the bytes decide")
            << QByteArray("Apple.bmp") << QByteArray("apple.BMP") << -1;
        QTest::newRow("equal") << QByteArray("same.bmp") << QByteArray("same.bmp") << 0;
        QTest::newRow("underscore before letters") << QByteArray("_x") << QByteArray("a") << -1;
        QTest::newRow("a prefix first") << QByteArray("ab") << QByteArray("ABC") << -1;
        QTest::newRow("letters outside ASCII fold")
            << QByteArray("çiçek") << QByteArray("ÇOK") << -1;
        QTest::newRow("folded letters outside ASCII: the bytes decide")
            << QByteArray("Çiçek") << QByteArray("çiçek") << -1;
        // Bytes that are no UTF-8 still have a fixed place.
        QTest::newRow("a bad byte and a letter")
            << QByteArray("a\xff") << QByteArray("ab") << (collationName() == "C" ? 1 : 0);
        QTest::newRow("two bad bytes shown alike: the bytes decide")
            << QByteArray("a\xc3") << QByteArray("a\xff") << -1;
        QTest::newRow("a bad byte equals itself")
            << QByteArray("a\xff") << QByteArray("a\xff") << 0;
    }
    void pairs()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, order);
        if (order == 0 && a != b) {
            // U+FFFD against a letter: where the locale puts the mark is its
            // own business; only a fixed, opposite answer both ways counts.
            order = compareNames(a, b);
            QVERIFY(order != 0);
        }
        QCOMPARE(compareNames(a, b), order);
        QCOMPARE(compareNames(b, a), -order);
    }
};

int main(int argc, char** argv)
{
    // A locale this system cannot make is skipped, by its name.
    const char* wanted = std::getenv("LC_ALL");
    if (wanted != nullptr && std::setlocale(LC_ALL, wanted) == nullptr) {
        std::printf("SKIP: the locale %s is not available (localedef, package locales)\n", wanted);
        return 77;
    }
    OlvirtaApplication app(argc, argv);
    TestNameOrder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nameorder.moc"
