// SPDX-License-Identifier: MIT
#pragma once

// A call that reaches a volume whose server no longer answers (a network share
// carried away from home, a stalled FUSE mount) can sleep in the kernel for
// minutes, beyond the reach of any signal. The user interface never waits on
// such a call longer than kVolumeDeadline: the call runs on a worker thread,
// and when the deadline passes the caller goes on as if the volume were not
// ready, while the call finishes whenever it does and its late result is
// destroyed on its thread. Nothing waits for such a thread at exit.
//
// A volume with a call stuck on it costs that one wait: until the call
// returns, further calls to the same volume fail at once, as not ready, and
// take no thread.

#include <QByteArrayView>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// How long the user interface waits on one call to a volume.
inline constexpr std::chrono::milliseconds kVolumeDeadline{2000};

// What a call and its waiter tell each other. Every tick of a long call starts
// the deadline anew, so that a large file read steadily is never cut off while
// one read that stalls is.
class CallProgress {
public:
    void tick();

    // For a call whose effect outlasts it (a change of the process's state),
    // once that effect is made: settles whether it came in time. True: the
    // effect stays. False: the waiter has already given up, and the call
    // undoes what it did.
    bool settleInTime();
    // Whether the waiter has given up, so that the call need not start what it
    // would only have to undo.
    bool isAbandoned() const;

    // For callWithDeadline: the call has returned and its outcome is stored;
    // false when that was too late for its waiter.
    bool finish();
    // For callWithDeadline: waits until the call finishes (true), or until
    // `deadline` passes without a tick (false: the waiter gives up).
    bool waitFor(std::chrono::milliseconds deadline);
    // For callWithDeadline: whether the call has returned, in time or not.
    bool hasReturned() const;

private:
    using Clock = std::chrono::steady_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_returned = false;  // guarded by m_mutex
    bool m_abandoned = false; // guarded by m_mutex
    // The start, or the last tick; a tick takes no lock.
    std::atomic<Clock::rep> m_lastTick{Clock::now().time_since_epoch().count()};
};

// How many calls to volumes this process has made through callWithDeadline,
// those refused at once included: what one action of the user costs, for the
// tests to see.
std::uint64_t boundedCallsMade();

namespace detail {

// One call on its way to a worker thread and back, shared by its caller and
// the worker; whichever lets go last frees it, with the call's result.
class BoundedCall {
public:
    BoundedCall() = default;
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;
    virtual ~BoundedCall() = default;

    // Runs the call on the worker; its result, or its failure, is kept.
    void run() noexcept
    {
        try {
            runCall();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    CallProgress progress;
    std::exception_ptr failure;

private:
    virtual void runCall() = 0;
};

// Runs `call` on a worker thread and waits for it: true when it returned in
// time. False when `deadline` passed first, and at once, without a thread,
// while an earlier call to the volume that holds `path` is still stuck (an
// empty path names no volume). Throws std::system_error when no thread can be
// made for it; the call then never runs.
bool runWithDeadline(QByteArrayView path, const std::shared_ptr<BoundedCall>& call,
                     std::chrono::milliseconds deadline);

} // namespace detail

// Runs `call(CallProgress&)`, which reaches the volume that holds `path`, on a
// worker thread and waits until it returns, or until `deadline` passes without
// it returning or ticking. Returns its result, or nothing when the deadline
// passed or the volume still has a call stuck on it. An exception thrown by the
// call is thrown here, and so is std::system_error when no thread could be
// made to run it (it then never runs). The call may outlive the caller: it
// must own what it uses (capture by value) and hold its result in a type that
// frees itself.
template <typename Call>
auto callWithDeadline(QByteArrayView path, Call call,
                      std::chrono::milliseconds deadline = kVolumeDeadline)
    -> std::optional<std::invoke_result_t<Call&, CallProgress&>>
{
    using Result = std::invoke_result_t<Call&, CallProgress&>;
    class Bound final : public detail::BoundedCall {
    public:
        explicit Bound(Call&& call) : m_call(std::move(call)) {}
        std::optional<Result> result;

    private:
        void runCall() override { result.emplace(m_call(progress)); }
        Call m_call;
    };
    const auto bound = std::make_shared<Bound>(std::move(call));
    if (!detail::runWithDeadline(path, bound, deadline)) {
        return std::nullopt; // the worker holds `bound` and frees the late result
    }
    if (bound->failure) {
        std::rethrow_exception(bound->failure);
    }
    return std::move(bound->result);
}
