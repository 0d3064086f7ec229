// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Calls that reach no volume: none is refused for another one stuck.
constexpr QByteArrayView kNoVolume;

// Counts the results still alive, so a test can see a late one freed.
std::atomic<int> g_alive{0};

struct Counted {
    Counted() { ++g_alive; }
    Counted(const Counted&) { ++g_alive; }
    Counted(Counted&&) noexcept { ++g_alive; }
    ~Counted() { --g_alive; }
    int value = 7;
};

bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// The threads of this process, as the kernel lists them.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// A call that waits until `released` is set, then returns `value`.
auto waitingCall(std::shared_future<void> released, int value = 0)
{
    return [released, value](CallProgress&) {
        released.wait();
        return value;
    };
}

} // namespace

class TestBoundedCall : public QObject {
    Q_OBJECT
private slots:
    void returnsTheResultOfAQuickCall()
    {
        const std::optional<int> result =
            callWithDeadline(kNoVolume, [](CallProgress&) { return 42; });
        QCOMPARE(result, std::optional<int>(42));
    }

    void throwsWhatTheCallThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 callWithDeadline(kNoVolume, [](CallProgress&) -> int {
                                     throw std::runtime_error("refused");
                                 }));
    }

    void givesUpOnAStalledCallAndFreesItsLateResult()
    {
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        {
            const std::optional<Counted> result = callWithDeadline(
                kNoVolume,
                [released](CallProgress&) {
                    released.wait();
                    return Counted();
                },
                50ms);
            QVERIFY(!result.has_value());
        }
        QCOMPARE(g_alive.load(), 0);
        release->set_value();
        // The call ends on its own thread; its result is made there and freed.
        QVERIFY(waitUntil([] { return g_alive.load() == 0; }));
    }

    void aStalledCallDoesNotHoldBackTheNext()
    {
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        QVERIFY(!callWithDeadline(
                     kNoVolume,
                     [released](CallProgress&) {
                         released.wait();
                         return 0;
                     },
                     50ms)
                     .has_value());
        QCOMPARE(callWithDeadline(kNoVolume, [](CallProgress&) { return 1; }),
                 std::optional<int>(1));
        release->set_value();
    }

    void shortCallsReuseTheirThreads()
    {
        // Kernel thread ids, which are not handed out again soon after a
        // thread ends (unlike std::thread ids, which the C library recycles).
        std::set<pid_t> threads;
        for (int call = 0; call < 20; ++call) {
            const auto id = callWithDeadline(kNoVolume, [](CallProgress&) { return ::gettid(); });
            QVERIFY(id.has_value());
            QVERIFY(*id != ::gettid());
            threads.insert(*id);
        }
        // One after the other, the calls find a worker that has just finished;
        // at worst a second one is started while the first is on its way back.
        QVERIFY2(threads.size() <= 3, qPrintable(QString::number(threads.size())));
    }

    void aVolumeWithAStuckCallRefusesFurtherCallsAtOnce()
    {
        // A folder of the volume that holds the temporary folder, and one of
        // /proc, which is another.
        const QByteArray here = QFile::encodeName(QDir::tempPath());
        const QByteArray elsewhere = "/proc/self";
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        QVERIFY(!callWithDeadline(here, waitingCall(released), 50ms).has_value());

        const int threads = threadCount();
        auto ran = std::make_shared<std::atomic<int>>(0);
        QElapsedTimer timer;
        timer.start();
        for (int attempt = 0; attempt < 5; ++attempt) {
            QVERIFY(!callWithDeadline(here + "/x", [ran](CallProgress&) {
                         return ++*ran;
                     }).has_value());
        }
        QVERIFY2(timer.elapsed() < kVolumeDeadline.count() / 2,
                 qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(ran->load(), 0);         // refused before any worker had them
        QCOMPARE(threadCount(), threads); // and no thread was started for them
        // Another volume, and calls that reach none, go on as before.
        QCOMPARE(callWithDeadline(elsewhere, [](CallProgress&) { return 1; }),
                 std::optional<int>(1));
        QCOMPARE(callWithDeadline(kNoVolume, [](CallProgress&) { return 2; }),
                 std::optional<int>(2));

        // Once the stuck call returns, the volume is tried again.
        release->set_value();
        QVERIFY(waitUntil(
            [&here] { return callWithDeadline(here, [](CallProgress&) { return 3; }) == 3; }));
    }

    void aLateCallLearnsThatItCameTooLate()
    {
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        // What the late call saw: whether it was abandoned, and what settling said.
        auto seen = std::make_shared<std::promise<std::pair<bool, bool>>>();
        std::future<std::pair<bool, bool>> late = seen->get_future();
        QVERIFY(!callWithDeadline(
                     kNoVolume,
                     [released, seen](CallProgress& progress) {
                         released.wait();
                         const bool abandoned = progress.isAbandoned();
                         seen->set_value({abandoned, progress.settleInTime()});
                         return 0;
                     },
                     50ms)
                     .has_value());
        release->set_value();
        QCOMPARE(late.get(), std::make_pair(true, false));

        // One in time learns that it was.
        const std::optional<bool> inTime = callWithDeadline(kNoVolume, [](CallProgress& progress) {
            return !progress.isAbandoned() && progress.settleInTime();
        });
        QCOMPARE(inTime, std::optional<bool>(true));
    }

    void aCallRefusedForWantOfAThreadNeverRuns()
    {
        // In a process of its own: it limits its threads (tests/platform/threadlimit.cpp).
        QProcess helper;
        helper.start(QStringLiteral(THREADLIMIT_PATH), {});
        QVERIFY2(helper.waitForFinished(60000), "the helper did not end");
        const QString output = QString::fromLocal8Bit(helper.readAllStandardError());
        if (helper.exitCode() == 77) {
            QSKIP(qPrintable(output));
        }
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                 qPrintable(output));
    }

    void ticksKeepASlowButMovingCallAlive()
    {
        // Six steps of 100 ms take longer than the 300 ms deadline, but every
        // step ticks.
        const std::optional<int> result = callWithDeadline(
            kNoVolume,
            [](CallProgress& progress) {
                for (int step = 0; step < 6; ++step) {
                    std::this_thread::sleep_for(100ms);
                    progress.tick();
                }
                return 6;
            },
            300ms);
        QCOMPARE(result, std::optional<int>(6));
    }
};

QTEST_GUILESS_MAIN(TestBoundedCall)
#include "tst_boundedcall.moc"
