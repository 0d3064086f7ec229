// SPDX-License-Identifier: MIT
// The two machine figures of the About box: the number patterns, the thousands
// separator and the queries behind them.

#include "fabout/taboutbox.h"
#include "fabout/tbutton.h"
#include "fabout/tlabel.h"
#include "platform/exceptions.h"
#include "platform/machinefigures.h"
#include "platform/numberformat.h"
#include "platform/thousandsseparator.h"
#include "testapp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests how the two figures of the About box get from raw byte counts to captions, first piece by
// piece and then through FormCreate. Pattern formatting and separator parsing are called directly,
// while the dialog tests put known queries and a known separator in place through fakeMachine and
// separatorFor. Both return guards that must be held in named variables for as long as the dialog
// may read the replaced values. The last tests run the real queries against /proc/meminfo, the
// stat program and a change of current folder.
const QString kKilobytes = QStringLiteral(R"(#,###" KB")");
const QString kMegabytes = QStringLiteral(R"(###,###" MB")");

// Known figures in place of the machine's, for the life of the returned guard.
ScopedReplacement<MachineQueries> fakeMachine(std::function<std::uint64_t()> memory,
                                              std::function<std::int64_t()> freeSpace)
{
    return replaceFor(setMachineQueries, {std::move(memory), std::move(freeSpace)});
}

// Wraps fixed numbers in queries. The lambdas capture by value, so they stay valid after the
// parameters are gone.
ScopedReplacement<MachineQueries> fakeMachine(std::uint64_t memory, std::int64_t freeSpace)
{
    return fakeMachine([memory] { return memory; }, [freeSpace] { return freeSpace; });
}

// The separator `separator` until the returned guard ends.
ScopedReplacement<QString> separatorFor(const QString& separator)
{
    return replaceFor(thousandsSeparator, setThousandsSeparator, separator);
}

// MemTotal of /proc/meminfo, in bytes.
std::uint64_t memTotalFromProc()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // MultilineOption lets ^ and $ match at line ends inside the file, which is read as one
    // string.
    const QRegularExpression line(QStringLiteral(R"(^MemTotal:\s+(\d+) kB$)"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(file.readAll()));
    // The kB of meminfo is 1024 bytes. Zero stands for a file that can't be opened or has no such
    // line, and the caller checks for it before comparing.
    return match.hasMatch() ? match.captured(1).toULongLong() * 1024 : 0;
}

} // namespace

class TestFigures : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");

        const QString comma = QStringLiteral(",");
        // A # place writes a digit only when there is one, so a value that rounds to zero leaves
        // just the quoted text with its leading space.
        QTest::newRow("zero writes no digit") << kKilobytes << 0.0 << comma << " KB";
        QTest::newRow("below a half writes no digit") << kKilobytes << 0.499 << comma << " KB";
        QTest::newRow("a half rounds up to 1") << kKilobytes << 0.5 << comma << "1 KB";
        QTest::newRow("1.499 rounds down") << kKilobytes << 1.499 << comma << "1 KB";
        QTest::newRow("1.5 rounds up") << kKilobytes << 1.5 << comma << "2 KB";
        // Together with the 1.5 row this tells rounding halves up from rounding them to even,
        // which would give 2 here.
        QTest::newRow("2.5 rounds up") << kKilobytes << 2.5 << comma << "3 KB";
        QTest::newRow("one digit") << kMegabytes << 7.0 << comma << "7 MB";
        QTest::newRow("999 has no separator") << kKilobytes << 999.0 << comma << "999 KB";
        // Rounding has to come before grouping: 999.5 becomes 1000 and so gains a separator that
        // 999 lacks.
        QTest::newRow("999.5 rounds into a group") << kKilobytes << 999.5 << comma << "1,000 KB";
        QTest::newRow("1000 has one") << kKilobytes << 1000.0 << comma << "1,000 KB";
        QTest::newRow("seven digits have two")
            << kKilobytes << 1234567.0 << comma << "1,234,567 KB";
        QTest::newRow("more digits than places are all written")
            << kMegabytes << 123456789012.0 << comma << "123,456,789,012 MB";
        QTest::newRow("dot separator") << kKilobytes << 65536.0 << "."
                                       << "65.536 KB";
        QTest::newRow("narrow no-break space separator")
            << kKilobytes << 1048576.0 << QStringLiteral("\u202F")
            << QStringLiteral("1\u202F048\u202F576 KB");
        QTest::newRow("no separator: no grouping")
            << kKilobytes << 3145728.0 << QString() << "3145728 KB";
        // The comma in the pattern merely switches grouping on. Its position has no effect: five
        // places before it and one after still give 1,234,567.
        QTest::newRow("comma anywhere among the places groups by three")
            << QStringLiteral(R"(#####,#" MB")") << 1234567.0 << comma << "1,234,567 MB";
        QTest::newRow("no comma: no grouping")
            << QStringLiteral(R"(####" MB")") << 1234567.0 << comma << "1234567 MB";
        QTest::newRow("a comma inside the quotes is text")
            << QStringLiteral(R"(####", KB")") << 1234.0 << comma << "1234, KB";
        QTest::newRow("single quotes and text before the digits")
            << QStringLiteral(R"('~'#,###)") << 1234.0 << comma << "~1,234";
        QTest::newRow("negative half rounds away from zero")
            << kKilobytes << -1234.5 << comma << "-1,235 KB";
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::formatFloat(pattern, value, separator), text);
    }

    void separatorFromSetting_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("separator");
        QTest::newRow("empty: no separator") << QByteArray("") << QString();
        QTest::newRow("dot") << QByteArray(".") << ".";
        QTest::newRow("comma") << QByteArray(",") << ",";
        QTest::newRow("first of two characters") << QByteArray(". ") << ".";
        QTest::newRow("multibyte character")
            << QByteArray("\xE2\x80\x99") << QStringLiteral("\u2019");
        QTest::newRow("narrow no-break space")
            << QByteArray("\xE2\x80\xAF") << QStringLiteral("\u202F");
        // The first two bytes of a three-byte UTF-8 sequence don't form a character, so the comma
        // is expected as the fallback.
        QTest::newRow("cut-off character") << QByteArray("\xE2\x80") << ",";
        // The fallback applies even though a valid dot follows the bad byte; the parser is not
        // expected to skip ahead to it.
        QTest::newRow("invalid byte") << QByteArray("\xFF.") << ",";
    }
    void separatorFromSetting()
    {
        // The test runs under a UTF-8 locale.
        QFETCH(QByteArray, setting);
        QFETCH(QString, separator);
        QCOMPARE(::separatorFromSetting(setting.constData()), separator);
    }

    void readThousandsSeparator_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("C sets none") << QByteArray("C.UTF-8") << QString();
        // A locale that fails to load is told apart from one that loads and has no separator: the
        // first gives a comma, the second none.
        QTest::newRow("a locale that cannot be loaded") << QByteArray("xx_XX.NOSUCH") << ",";
    }
    void readThousandsSeparator()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, separator);
        // LC_ALL takes precedence over the other locale variables, so the result doesn't depend on
        // what else the environment sets.
        const auto all = environmentFor("LC_ALL", locale);
        // The question mark is no row's expected result, so a read that left the separator
        // unchanged would fail. The guard also ends the change the read makes.
        const auto keep = separatorFor(QStringLiteral("?"));
        ::readThousandsSeparator();
        QCOMPARE(thousandsSeparator(), separator);
    }

    void figuresFromTheMachine_data()
    {
        QTest::addColumn<qulonglong>("memory");
        QTest::addColumn<qlonglong>("freeSpace");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("memoryText");
        QTest::addColumn<QString>("freeSpaceText");

        const QString comma = QStringLiteral(",");
        // Memory is shown in units of 1024 bytes and free space in units of 1048576: 16777216 /
        // 1024 = 16384 and 1610612736 / 1048576 = 1536.
        QTest::newRow("16 MiB, 1.5 GiB") << 16777216ULL << 1610612736LL << comma << "16,384 KB"
                                         << "1,536 MB";
        QTest::newRow("64 MiB, 1000 MiB") << 67108864ULL << 1048576000LL << comma << "65,536 KB"
                                          << "1,000 MB";
        QTest::newRow("1 GiB, 999 MiB") << 1073741824ULL << 1047527424LL << comma << "1,048,576 KB"
                                        << "999 MB";
        // Free space counts whole megabytes only: 1048575 bytes are 0 of them and write no digit,
        // where rounding would show 1.
        QTest::newRow("3 GiB, a byte short of 1 MiB")
            << 3221225472ULL << 1048575LL << comma << "3,145,728 KB"
            << " MB";
        // Memory is rounded instead of cut: 4294967295 / 1024 is just under 4194304 and shows as
        // that.
        QTest::newRow("largest 32-bit count, exactly 1 MiB")
            << 4294967295ULL << 1048576LL << comma << "4,194,304 KB"
            << "1 MB";
        // The -1 of a failed free-space query must not appear as a negative figure; the caption
        // looks the same as for no free space.
        QTest::newRow("640 KiB, failed query") << 655360ULL << -1LL << comma << "640 KB"
                                               << " MB";
        QTest::newRow("1536 bytes round up") << 1536ULL << 0LL << comma << "2 KB"
                                             << " MB";
        QTest::newRow("1535 bytes round down") << 1535ULL << 0LL << comma << "1 KB"
                                               << " MB";
        // 511 / 1024 is about 0.499, which rounds to zero, so the number disappears.
        QTest::newRow("511 bytes: no digit") << 511ULL << 0LL << comma << " KB"
                                             << " MB";
        QTest::newRow("dot separator") << 67108864ULL << 1610612736LL << "."
                                       << "65.536 KB"
                                       << "1.536 MB";
        QTest::newRow("no separator") << 3221225472ULL << 1610612736LL << QString() << "3145728 KB"
                                      << "1536 MB";
        // Both inputs and the free-space megabytes are large enough to expose a 32-bit step: 64
        // GiB is 67108864 KB and 5 TiB is 5242880 MB.
        QTest::newRow("beyond 32 bits")
            << 68719476736ULL << 5497558138880LL << comma << "67,108,864 KB"
            << "5,242,880 MB";
    }
    void figuresFromTheMachine()
    {
        QFETCH(qulonglong, memory);
        QFETCH(qlonglong, freeSpace);
        QFETCH(QString, separator);
        QFETCH(QString, memoryText);
        QFETCH(QString, freeSpaceText);

        // Both guards have to be in place before FormCreate, which takes the figures and formats
        // them.
        const auto keep = separatorFor(separator);
        const auto machine = fakeMachine(memory, freeSpace);
        TAboutBox box;
        box.FormCreate(&box);
        QCOMPARE(box.Memory->caption(), memoryText);
        QCOMPARE(box.Bosyer->caption(), freeSpaceText);
    }

    void figuresAreTakenOnceAndKept()
    {
        std::uint64_t memory = 16777216;
        std::int64_t freeSpace = 1610612736;
        int queries = 0;
        const auto keep = separatorFor(QStringLiteral(","));
        // The lambdas capture the locals by reference so that the test can change the answers
        // later. Those locals are declared before the guard and therefore outlive it.
        const auto machine = fakeMachine(
            [&] {
                ++queries;
                return memory;
            },
            [&] {
                ++queries;
                return freeSpace;
            });
        TAboutBox box;
        // Constructing the dialog must not query the machine; FormCreate then makes one call to
        // each query, two in total.
        QCOMPARE(queries, 0);
        box.FormCreate(&box);
        QCOMPARE(queries, 2);

        // Another volume and another separator later on change nothing shown.
        memory = 1024;
        freeSpace = 1048576;
        setThousandsSeparator(QStringLiteral("."));
        // Two showings catch a refresh on a first show as well as on a later one. Fresh queries
        // would give 1 KB and 1 MB instead.
        for (int showing = 0; showing < 2; ++showing) {
            box.show();
            QCOMPARE(box.Memory->caption(), QStringLiteral("16,384 KB"));
            QCOMPARE(box.Bosyer->caption(), QStringLiteral("1,536 MB"));
            box.hide();
        }
        // The count also catches a repeated query whose answer was thrown away, which the captions
        // can't reveal.
        QCOMPARE(queries, 2);
    }

    void failedFormCreateKeepsTheDesignTexts_data()
    {
        QTest::addColumn<bool>("memoryFails");
        QTest::addColumn<QString>("memoryText");
        QTest::addColumn<QString>("freeSpaceText");
        // Memory is asked first, so its failure leaves both captions at their design texts.
        QTest::newRow("memory query fails") << true << "Memory"
                                            << "Bosyer";
        // By the time this query fails the memory caption is already written, and it stays: the
        // figures are not rolled back together.
        QTest::newRow("free-space query fails") << false << "16384 KB"
                                                << "Bosyer";
    }
    void failedFormCreateKeepsTheDesignTexts()
    {
        QFETCH(bool, memoryFails);
        QFETCH(QString, memoryText);
        QFETCH(QString, freeSpaceText);

        // Without a separator there is no grouping, hence the expected 16384 KB.
        const auto keep = separatorFor(QString());
        const auto machine = fakeMachine(
            [memoryFails]() -> std::uint64_t {
                if (memoryFails) {
                    throw Exception("Memory status unavailable");
                }
                return 16777216;
            },
            []() -> std::int64_t { throw Exception("Volume unavailable"); });
        // The recorder has to exist before the guarded call, since the checks below read the error
        // texts and captions it collected.
        ErrorBoxRecorder errors;
        TAboutBox box;
        // As start-up runs it.
        ErrorBox::guard([&box] { box.FormCreate(&box); });

        // The first exception ends FormCreate, so there is one error even though the free-space
        // query would throw as well.
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(errors.captions.first(), QStringLiteral("Olvirta"));
        // The exceptions are thrown without a final full stop, and the error box is expected to
        // add it.
        QCOMPARE(errors.texts.first(), memoryFails ? QStringLiteral("Memory status unavailable.")
                                                   : QStringLiteral("Volume unavailable."));
        QCOMPARE(box.Memory->caption(), memoryText);
        QCOMPARE(box.Bosyer->caption(), freeSpaceText);
        // The dialog is still usable.
        QVERIFY(box.OKButton->isEnabled());
    }

    void totalPhysicalMemoryMatchesTheKernel()
    {
        const std::uint64_t expected = memTotalFromProc();
        // Without this check an unreadable file would look like a wrong result from the query
        // under test.
        QVERIFY2(expected > 0, "MemTotal not readable");
        QCOMPARE(::totalPhysicalMemory(), expected);
    }

    void freeBytesOfAVolume()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // What coreutils' stat tells of the folder's file system: blocks free
        // to users and their size. It asks the folder itself, so it answers
        // in a chroot too, where the mount table has no entry for the root
        // (QStorageInfo goes by that table).
        QProcess stat;
        stat.start(QStringLiteral("stat"),
                   {QStringLiteral("--file-system"), QStringLiteral("--format=%a %S"), dir.path()});
        QVERIFY(stat.waitForFinished(30000));
        const QList<QByteArray> fields = stat.readAllStandardOutput().trimmed().split(' ');
        // If stat prints nothing, split gives a single empty field. Stopping here keeps the next
        // line from indexing past the end.
        QCOMPARE(fields.size(), 2);
        const std::int64_t theirs = fields[0].toLongLong() * fields[1].toLongLong();
        // The encoded name is a temporary that lives until the end of this statement, long enough
        // for the pointer passed to the call.
        const std::int64_t ours = freeBytesOnVolumeOf(QFile::encodeName(dir.path()).constData());
        // Other processes write to the same disk, so allow some drift.
        constexpr std::int64_t drift = 256LL * 1048576;
        QVERIFY2(std::llabs(ours - theirs) < drift,
                 qPrintable(QStringLiteral("%1 against %2").arg(ours).arg(theirs)));
        // The drift check alone would accept -1 or 0 on a volume with less than 256 MiB free.
        QVERIFY(ours > 0);
    }

    void freeBytesOfAMissingFolderIsMinusOne()
    {
        QCOMPARE(freeBytesOnVolumeOf("/no/such/folder/anywhere"), std::int64_t(-1));
    }

    void systemQueriesAskForTheCurrentFolder()
    {
        // /proc has no free blocks at all; the build folder has some.
        const std::int64_t here = systemMachineQueries().freeBytesOfCurrentVolume();
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral("/proc")));
        const std::int64_t inProc = systemMachineQueries().freeBytesOfCurrentVolume();
        // The folder is restored before the results are checked, because a failing check returns
        // from the test at once and would leave later code running in /proc.
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY2(here > 0, qPrintable(QString::number(here)));
        QCOMPARE(inProc, std::int64_t(0));
    }
};

OLVIRTA_TEST_MAIN(TestFigures)
#include "tst_figures.moc"
