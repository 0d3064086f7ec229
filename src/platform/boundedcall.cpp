// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

#include "platform/volumes.h"

#include <QByteArray>
#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

using detail::BoundedCall;

namespace {

// Idle workers beyond this many end; a burst of calls leaves no crowd of
// threads behind.
constexpr std::size_t kMaxIdleWorkers = 4;
// An idle worker ends after this long without work.
constexpr std::chrono::seconds kIdleLifetime{30};

// The calls given up at their deadline that have not returned yet, with the
// mount points of the volumes they are stuck on.
class StuckCalls {
public:
    // Whether the volume that holds `path` has a call stuck on it.
    bool holdVolumeOf(QByteArrayView path)
    {
        if (path.isEmpty()) {
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_calls.empty()) {
                return false; // the usual case: no mount point to look up
            }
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
        }
    }

    // For the worker of a call that returned late: its volume is free again.
    void remove(const BoundedCall* call)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_calls, [call](const Stuck& stuck) { return stuck.call == call; });
    }

private:
    struct Stuck {
        QByteArray volume;
        const BoundedCall* call; // only compared: the entry goes before the call does
    };

    std::mutex m_mutex;
    std::vector<Stuck> m_calls;
};

StuckCalls& stuckCalls()
{
    // Never destroyed: workers may still use it while the program ends.
    static StuckCalls* const calls = new StuckCalls;
    return *calls;
}

// Threads that run calls one after the other. A call goes to an idle worker
// when there is one, or else into a new thread of its own: when that thread
// cannot be made, the call is dropped with it and runs nowhere.
class WorkerPool {
public:
    // Throws std::system_error when no thread can be made.
    void run(const std::shared_ptr<BoundedCall>& call)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.size() < m_idle) {
                m_waiting.push_back(call);
                m_given.notify_one();
                return;
            }
        }
        std::thread([this, call]() mutable { work(std::move(call)); }).detach();
    }

private:
    void work(std::shared_ptr<BoundedCall> call)
    {
        for (;;) {
            call->run();
            bool staying = false;
            {
                // Counted idle before its caller hears of the result, so
                // that the caller's next call finds this worker.
                std::lock_guard lock(m_mutex);
                staying = m_idle < kMaxIdleWorkers;
                if (staying) {
                    ++m_idle;
                }
            }
            if (!call->progress.finish()) {
                stuckCalls().remove(call.get());
            }
            call.reset(); // a late result is freed here, before any wait
            if (!staying) {
                return;
            }
            std::unique_lock lock(m_mutex);
            const bool given =
                m_given.wait_for(lock, kIdleLifetime, [this] { return !m_waiting.empty(); });
            --m_idle;
            if (!given) {
                return;
            }
            call = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_given;
    // Workers waiting for a call, or on their way to wait; never fewer than
    // the calls waiting for a worker.
    std::size_t m_idle = 0;
    std::deque<std::shared_ptr<BoundedCall>> m_waiting;
};

WorkerPool& pool()
{
    // Never destroyed: workers may still wait on it while the program ends.
    static WorkerPool* const workers = new WorkerPool;
    return *workers;
}

std::atomic<std::uint64_t> g_callsMade{0};

} // namespace

std::uint64_t boundedCallsMade()
{
    return g_callsMade.load(std::memory_order_relaxed);
}

bool detail::runWithDeadline(QByteArrayView path, const std::shared_ptr<BoundedCall>& call,
                             std::chrono::milliseconds deadline)
{
    g_callsMade.fetch_add(1, std::memory_order_relaxed);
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
    m_lastTick.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

bool CallProgress::settleInTime()
{
    std::lock_guard lock(m_mutex);
    return !m_abandoned;
}

bool CallProgress::isAbandoned() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

bool CallProgress::finish()
{
    std::lock_guard lock(m_mutex);
    m_returned = true;
    m_finished.notify_all();
    return !m_abandoned;
}

bool CallProgress::hasReturned() const
{
    std::lock_guard lock(m_mutex);
    return m_returned;
}

bool CallProgress::waitFor(std::chrono::milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_returned) {
            return true;
        }
        const Clock::time_point end =
            Clock::time_point(Clock::duration(m_lastTick.load(std::memory_order_relaxed))) +
            deadline;
        if (end <= Clock::now()) {
            m_abandoned = true;
            return false;
        }
        m_finished.wait_until(lock, end);
    }
}
