// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

#include <QTest>
#include <atomic>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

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

} // namespace

class TestBoundedCall : public QObject {
    Q_OBJECT
private slots:
    void returnsTheResultOfAQuickCall()
    {
        const std::optional<int> result = callWithDeadline([](CallProgress&) { return 42; });
        QCOMPARE(result, std::optional<int>(42));
    }

    void throwsWhatTheCallThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, callWithDeadline([](CallProgress&) -> int {
                                     throw std::runtime_error("refused");
                                 }));
    }

    void givesUpOnAStalledCallAndFreesItsLateResult()
    {
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        {
            const std::optional<Counted> result = callWithDeadline(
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
                     [released](CallProgress&) {
                         released.wait();
                         return 0;
                     },
                     50ms)
                     .has_value());
        QCOMPARE(callWithDeadline([](CallProgress&) { return 1; }), std::optional<int>(1));
        release->set_value();
    }

    void shortCallsReuseTheirThreads()
    {
        // Kernel thread ids, which are not handed out again soon after a
        // thread ends (unlike std::thread ids, which the C library recycles).
        std::set<pid_t> threads;
        for (int call = 0; call < 20; ++call) {
            const auto id = callWithDeadline([](CallProgress&) { return ::gettid(); });
            QVERIFY(id.has_value());
            QVERIFY(*id != ::gettid());
            threads.insert(*id);
        }
        // One after the other, the calls find a worker that has just finished;
        // at worst a second one is started while the first is on its way back.
        QVERIFY2(threads.size() <= 3, qPrintable(QString::number(threads.size())));
    }

    void ticksKeepASlowButMovingCallAlive()
    {
        // Six steps of 100 ms take longer than the 300 ms deadline, but every
        // step ticks.
        const std::optional<int> result = callWithDeadline(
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
