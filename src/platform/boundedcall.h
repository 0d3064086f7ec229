// SPDX-License-Identifier: MIT
#pragma once

// A call that reaches a volume whose server no longer answers (a network share
// carried away from home, a stalled FUSE mount) can sleep in the kernel for
// minutes, beyond the reach of any signal. The user interface never waits on
// such a call longer than kVolumeDeadline: the call runs on a worker thread,
// and when the deadline passes the caller goes on as if the volume were not
// ready, while the call finishes whenever it does and its late result is
// destroyed on its thread. Nothing waits for such a thread at exit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// How long the user interface waits on one call to a volume.
inline constexpr std::chrono::milliseconds kVolumeDeadline{2000};

// What a long call tells its waiter: every tick starts the deadline anew, so
// that a large file read steadily is never cut off while one read that stalls
// is.
class CallProgress {
public:
    void tick();

    // For callWithDeadline: the call has returned and its outcome is stored.
    void finish();
    // For callWithDeadline: waits until the call finishes (true) or `deadline`
    // passes without a tick (false).
    bool waitFor(std::chrono::milliseconds deadline);

private:
    using Clock = std::chrono::steady_clock;

    std::mutex m_mutex;
    std::condition_variable m_finished;
    Clock::time_point m_lastSign = Clock::now(); // the start, or the last tick
    bool m_done = false;
    std::atomic<bool> m_doneSeen{false}; // m_done, readable without the lock
};

namespace detail {
// Runs `job` on a worker thread: an idle one when there is one, so that the
// many short calls of browsing and picking do not each pay for a new thread;
// a new one otherwise, so that a call stuck on a dead volume never holds back
// the next.
void runOnWorker(std::packaged_task<void()> job);
} // namespace detail

// Runs `call(CallProgress&)` on a thread of its own and waits until it
// returns, or until `deadline` passes without it returning or ticking. Returns
// its result, or nothing when the deadline passed. An exception thrown by the
// call is thrown here. The call may outlive the caller: it must own what it
// uses (capture by value) and hold its result in a type that frees itself.
template <typename Call>
auto callWithDeadline(Call call, std::chrono::milliseconds deadline = kVolumeDeadline)
    -> std::optional<std::invoke_result_t<Call&, CallProgress&>>
{
    using Result = std::invoke_result_t<Call&, CallProgress&>;
    struct State {
        CallProgress progress;
        std::optional<Result> result;
        std::exception_ptr failure;
    };
    auto state = std::make_shared<State>();
    detail::runOnWorker(std::packaged_task<void()>([state, call = std::move(call)]() mutable {
        try {
            state->result.emplace(call(state->progress));
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->progress.finish();
    }));

    if (!state->progress.waitFor(deadline)) {
        return std::nullopt; // the thread holds `state` and frees the late result
    }
    if (state->failure) {
        std::rethrow_exception(state->failure);
    }
    return std::move(state->result);
}
