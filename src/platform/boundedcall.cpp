// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

#include "platform/volumes.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using detail::BoundedCall;

namespace {

// Idle workers beyond this many end; a burst of calls leaves no crowd of
// threads behind.
constexpr std::size_t kMaxIdleWorkers = 4;
// An idle worker ends after this long without work.
constexpr std::chrono::seconds kIdleLifetime{30};
// Most calls (a small file's open and read, a folder's check) take a few
// microseconds, far less than putting a thread to sleep and waking it again.
// So a worker that has just finished, and a caller that has just handed over
// a call, look out for the other for this long before they sleep.
constexpr std::chrono::microseconds kLookOut{200};
// For the first part of that, as long as a small file's read takes, the core
// is kept: between two threads that run side by side, a hand-over then costs
// well under a microsecond, where a yield to the scheduler costs more than the
// whole call on a machine with other work to do.
constexpr std::chrono::microseconds kKeepCore{20};

// One step of a wait that keeps the core.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// Whether keeping the core has paid lately. It pays when the thread waited
// for runs on another core meanwhile; on a machine busy with other work it
// often does not run then, and keeping the core only spends this thread's
// share of the processor (or holds back the very thread it waits for, when
// both share one core). So it is kept while it pays, and tried again now and
// then when it has not.
class KeepCore {
public:
    bool worthTrying()
    {
        static const bool otherCores = std::thread::hardware_concurrency() > 1;
        if (!otherCores) {
            return false;
        }
        return m_score.load(std::memory_order_relaxed) >= 0 ||
               m_tries.fetch_add(1, std::memory_order_relaxed) % kRetryEvery == 0;
    }
    void paid() { add(1); }
    void wasted() { add(-2); }

private:
    static constexpr int kRetryEvery = 16;
    static constexpr int kBound = 8;

    // Threads that race here only blur the score a little.
    void add(int change)
    {
        const int score = m_score.load(std::memory_order_relaxed) + change;
        m_score.store(std::clamp(score, -kBound, kBound), std::memory_order_relaxed);
    }

    std::atomic<int> m_score{0};
    std::atomic<unsigned> m_tries{0};
};

KeepCore g_callersKeepCore; // a caller waiting for its call's result
KeepCore g_workersKeepCore; // a worker waiting for its next call

// Asks `ready` until it says yes or `kLookOut` has passed; true when it said
// yes.
template <typename Ready>
bool lookOutFor(Ready ready, KeepCore& keepCore)
{
    const auto start = std::chrono::steady_clock::now();
    bool keeping = keepCore.worthTrying();
    const auto keepUntil = start + kKeepCore;
    const auto end = start + kLookOut;
    for (;;) {
        for (int spin = 0; spin < 32; ++spin) {
            if (ready()) {
                if (keeping) {
                    keepCore.paid();
                }
                return true;
            }
            relax();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return ready();
        }
        if (keeping && now >= keepUntil) {
            keeping = false;
            keepCore.wasted();
        }
        if (!keeping) {
            std::this_thread::yield();
        }
    }
}

// The calls given up at their deadline that have not returned yet, with the
// mount points of the volumes they are stuck on.
class StuckCalls {
public:
    // Whether the volume that holds `path` has a call stuck on it.
    bool holdVolumeOf(QByteArrayView path)
    {
        if (m_count.load(std::memory_order_acquire) == 0 || path.isEmpty()) {
            return false;
        }
        const QByteArray volume = mountPointHolding(path);
        std::lock_guard lock(m_mutex);
        return std::any_of(m_calls.begin(), m_calls.end(),
                           [&volume](const Stuck& stuck) { return stuck.volume == volume; });
    }

    // Notes that `call`, given up at its deadline, is stuck on the volume that
    // holds `path`, unless it has returned meanwhile.
    void add(QByteArrayView path, const std::shared_ptr<BoundedCall>& call)
    {
        if (path.isEmpty()) {
            return;
        }
        QByteArray volume = mountPointHolding(path);
        std::lock_guard lock(m_mutex);
        // Its worker marks it returned before it looks here to remove it.
        if (!call->progress.hasReturned()) {
            m_calls.push_back({std::move(volume), call.get()});
            m_count.store(m_calls.size(), std::memory_order_release);
        }
    }

    // For the worker of a call that returned late: its volume is free again.
    void remove(const BoundedCall* call)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_calls, [call](const Stuck& stuck) { return stuck.call == call; });
        m_count.store(m_calls.size(), std::memory_order_release);
    }

private:
    struct Stuck {
        QByteArray volume;
        const BoundedCall* call; // only compared: the entry goes before the call does
    };

    std::mutex m_mutex;
    std::vector<Stuck> m_calls;
    std::atomic<std::size_t> m_count{0}; // m_calls.size(), readable without the lock
};

StuckCalls& stuckCalls()
{
    // Never destroyed: workers may still use it while the program ends.
    static StuckCalls* const calls = new StuckCalls;
    return *calls;
}

class WorkerPool;

// A thread that runs calls one after the other, waiting for the next in
// between until it has been idle too long.
class Worker {
public:
    explicit Worker(WorkerPool& pool) : m_pool(pool) {}

    // Hands `call` to this worker, which the pool has just taken off its idle
    // list. Between two running threads this is a store and a load; a sleeping
    // worker is woken. (Each side stores its own flag before it reads the
    // other's, so that one of them always sees the other.)
    void give(std::shared_ptr<BoundedCall> call)
    {
        m_call = std::move(call); // read by the worker only once m_hasCall says so
        m_hasCall.store(true, std::memory_order_seq_cst);
        if (m_sleeps.load(std::memory_order_seq_cst)) {
            std::lock_guard lock(m_mutex);
            m_given.notify_one();
        }
    }

    // The thread's life, from its first call.
    void work(std::shared_ptr<BoundedCall> call);

private:
    // Waits for the next call; nothing when the worker is to end.
    std::shared_ptr<BoundedCall> next();
    std::shared_ptr<BoundedCall> takeCall();
    // True when a call came within `longest`.
    bool sleepUntilGiven(std::chrono::seconds longest);

    WorkerPool& m_pool;
    std::atomic<bool> m_hasCall{false}; // m_call is set
    std::atomic<bool> m_sleeps{false};  // the worker sleeps and must be woken
    std::shared_ptr<BoundedCall> m_call;
    std::mutex m_mutex; // for a worker that sleeps
    std::condition_variable m_given;
};

class WorkerPool {
public:
    // Hands `call` to an idle worker, or to a new one. Throws std::system_error
    // when no thread can be made; the call then never runs.
    void run(const std::shared_ptr<BoundedCall>& call)
    {
        Worker* worker = m_ready.exchange(nullptr, std::memory_order_acq_rel);
        if (worker == nullptr) {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                worker = m_idle.back();
                m_idle.pop_back();
            }
        }
        if (worker != nullptr) {
            worker->give(call);
            return;
        }
        // The call goes into the new thread itself: when the thread cannot be
        // made, it is dropped with it and runs nowhere.
        auto fresh = std::make_unique<Worker>(*this);
        std::thread([worker = fresh.get(), call]() mutable {
            worker->work(std::move(call));
            delete worker;
        }).detach();
        fresh.release(); // the thread owns it now
    }

    // For a worker whose call has returned, before its caller hears of it, so
    // that the caller's next call finds it: true when it stays for the next
    // call, false when enough others already wait.
    bool keep(Worker* worker)
    {
        Worker* none = nullptr;
        if (m_ready.compare_exchange_strong(none, worker, std::memory_order_acq_rel)) {
            return true;
        }
        std::lock_guard lock(m_mutex);
        if (m_idle.size() + 1 >= kMaxIdleWorkers) {
            return false;
        }
        m_idle.push_back(worker);
        return true;
    }

    // For a worker idle too long: true when it may end, false when a call is on
    // its way to it (a caller has just taken it).
    bool retire(Worker* worker)
    {
        Worker* self = worker;
        if (m_ready.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
            return true;
        }
        std::lock_guard lock(m_mutex);
        const auto found = std::find(m_idle.begin(), m_idle.end(), worker);
        if (found == m_idle.end()) {
            return false;
        }
        m_idle.erase(found);
        return true;
    }

private:
    // The worker that came back last, which the next call takes without a
    // lock; any others wait in m_idle.
    std::atomic<Worker*> m_ready{nullptr};
    std::mutex m_mutex;
    std::vector<Worker*> m_idle;
};

WorkerPool& pool()
{
    // Never destroyed: workers may still wait on it while the program ends.
    static WorkerPool* const workers = new WorkerPool;
    return *workers;
}

void Worker::work(std::shared_ptr<BoundedCall> call)
{
    while (call) {
        call->run();
        const bool staying = m_pool.keep(this);
        if (!call->progress.finish()) {
            stuckCalls().remove(call.get());
        }
        call.reset(); // the late result is freed here, before any wait
        if (!staying) {
            return;
        }
        call = next();
    }
}

std::shared_ptr<BoundedCall> Worker::takeCall()
{
    m_hasCall.store(false, std::memory_order_relaxed);
    return std::move(m_call);
}

bool Worker::sleepUntilGiven(std::chrono::seconds longest)
{
    std::unique_lock lock(m_mutex);
    m_sleeps.store(true, std::memory_order_seq_cst);
    const bool given = m_given.wait_for(
        lock, longest, [this] { return m_hasCall.load(std::memory_order_seq_cst); });
    m_sleeps.store(false, std::memory_order_relaxed);
    return given;
}

std::shared_ptr<BoundedCall> Worker::next()
{
    if (lookOutFor([this] { return m_hasCall.load(std::memory_order_acquire); },
                   g_workersKeepCore) ||
        sleepUntilGiven(kIdleLifetime)) {
        return takeCall();
    }
    if (m_pool.retire(this)) {
        return nullptr;
    }
    while (!sleepUntilGiven(kIdleLifetime)) {
    }
    return takeCall();
}

} // namespace

bool detail::runWithDeadline(QByteArrayView path, const std::shared_ptr<BoundedCall>& call,
                             std::chrono::milliseconds deadline)
{
    if (stuckCalls().holdVolumeOf(path)) {
        return false;
    }
    pool().run(call);
    if (call->progress.waitFor(deadline)) {
        return true;
    }
    stuckCalls().add(path, call);
    return false;
}

void CallProgress::tick()
{
    // No wake-up: the waiter looks at the time of the last tick when its
    // deadline comes, so a steady reader costs it nothing.
    m_lastSign.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

bool CallProgress::settleInTime()
{
    const unsigned before = m_state.fetch_or(kSettled, std::memory_order_acq_rel);
    return (before & kAbandoned) == 0;
}

bool CallProgress::finish()
{
    const unsigned before = m_state.fetch_or(kReturned, std::memory_order_seq_cst);
    if ((before & kAbandoned) != 0) {
        return false;
    }
    if (m_waiterSleeps.load(std::memory_order_seq_cst)) {
        std::lock_guard lock(m_mutex);
        m_finished.notify_all();
    }
    return true;
}

bool CallProgress::hasReturned()
{
    return (m_state.load(std::memory_order_acquire) & kReturned) != 0;
}

bool CallProgress::waitFor(std::chrono::milliseconds deadline)
{
    if (lookOutFor([this] { return hasReturned(); }, g_callersKeepCore)) {
        return true;
    }
    std::unique_lock lock(m_mutex);
    m_waiterSleeps.store(true, std::memory_order_seq_cst);
    for (;;) {
        if ((m_state.load(std::memory_order_seq_cst) & kReturned) != 0) {
            return true;
        }
        // Read-modify-write: the latest tick, not one seen a moment ago.
        const Clock::time_point end =
            Clock::time_point(Clock::duration(m_lastSign.fetch_add(0, std::memory_order_acq_rel))) +
            deadline;
        if (end <= Clock::now()) {
            const unsigned before = m_state.fetch_or(kAbandoned, std::memory_order_seq_cst);
            return (before & kReturned) != 0; // it came back at the last moment
        }
        m_finished.wait_until(lock, end);
    }
}
