// SPDX-License-Identifier: MIT
#include "platform/boundedcall.h"

#include <deque>
#include <thread>

namespace {

// Idle workers beyond this many end; a burst of stuck calls leaves no crowd of
// threads behind once they come back.
constexpr int kMaxIdleWorkers = 4;
// An idle worker ends after this long without work.
constexpr std::chrono::seconds kIdleLifetime{30};
// Most calls (a small file's open and read, a folder's check) take a few
// microseconds, far less than putting a thread to sleep and waking it again.
// So a worker that has just finished, and a caller that has just handed over
// a call, look out for the other for this long before they sleep.
constexpr std::chrono::microseconds kLookOut{200};

// Calls `ready` until it says yes or `kLookOut` has passed, letting other
// threads run in between; true when it said yes.
template <typename Ready>
bool lookOutFor(Ready ready)
{
    const auto end = std::chrono::steady_clock::now() + kLookOut;
    do {
        if (ready()) {
            return true;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < end);
    return ready();
}

class WorkerPool {
public:
    void run(std::packaged_task<void()> job)
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_queued.store(int(m_jobs.size()), std::memory_order_release);
        if (m_idle >= static_cast<int>(m_jobs.size())) {
            m_wake.notify_one();
            return;
        }
        lock.unlock();
        std::thread([this] { work(); }).detach();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_jobs.empty()) {
                if (m_idle >= kMaxIdleWorkers) {
                    return;
                }
                ++m_idle;
                lock.unlock();
                lookOutFor([this] { return m_queued.load(std::memory_order_acquire) > 0; });
                lock.lock();
                const bool woken =
                    m_wake.wait_for(lock, kIdleLifetime, [this] { return !m_jobs.empty(); });
                --m_idle;
                if (!woken) {
                    return;
                }
            }
            std::packaged_task<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_queued.store(int(m_jobs.size()), std::memory_order_release);
            lock.unlock();
            job();
            job = {}; // what the job holds is freed before the worker waits again
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    std::atomic<int> m_queued{0}; // m_jobs.size(), readable without the lock
    int m_idle = 0;
};

} // namespace

void detail::runOnWorker(std::packaged_task<void()> job)
{
    // Never destroyed: workers may still wait on it while the program ends.
    static WorkerPool* const pool = new WorkerPool;
    pool->run(std::move(job));
}

void CallProgress::tick()
{
    // No wake-up: the waiter looks at the time of the last tick when its
    // deadline comes, so a steady reader costs it nothing.
    std::lock_guard lock(m_mutex);
    m_lastSign = Clock::now();
}

void CallProgress::finish()
{
    std::lock_guard lock(m_mutex);
    m_done = true;
    m_doneSeen.store(true, std::memory_order_release);
    m_finished.notify_all();
}

bool CallProgress::waitFor(std::chrono::milliseconds deadline)
{
    if (lookOutFor([this] { return m_doneSeen.load(std::memory_order_acquire); })) {
        std::lock_guard lock(m_mutex); // what the call stored is seen whole
        return true;
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Clock::time_point end = m_lastSign + deadline;
        if (m_finished.wait_until(lock, end, [this] { return m_done; })) {
            return true;
        }
        if (m_lastSign + deadline <= Clock::now()) {
            return false;
        }
    }
}
