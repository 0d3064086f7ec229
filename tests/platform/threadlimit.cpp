// SPDX-License-Identifier: MIT
// A call that could not get a thread must never run. Run as a process of its
// own, since the limit it sets on threads holds for the whole process:
//
//   boundedcall_threadlimit [stuck-path]
//
// 1. One call is left stuck on the only worker: a stat of `stuck-path` (a
//    stalled share), or without it, a wait on a gate of this process's own.
// 2. This thread may then start no more threads (RLIMIT_NPROC, as another user
//    when run as root, since root is exempt), and a second call is made: it
//    must fail as the system refuses the thread.
// 3. The limit is lifted and the stuck call let go: with a stuck path, the
//    line "stuck" is written and the helper waits for a line on its input,
//    sent once the share answers again. Then the stuck call returns, its
//    worker comes free, and one more call runs on it.
// The refused call must not have run by then. Exit code 0 when all went so,
// 1 with a message when not, 77 when no limit on threads could be set.

#include "platform/boundedcall.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kSkipped = 77;
constexpr uid_t kNobody = 65534;

int fail(const std::string& what)
{
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return 1;
}

int skip(const std::string& why)
{
    std::fprintf(stderr, "SKIP: %s\n", why.c_str());
    return kSkipped;
}

// While alive, this thread may start no threads: the soft limit on processes
// is 0 for a user that is not root (the thread's own identity changes, with
// the raw system call, so that the C library does not carry it to the stuck
// thread, which could not answer).
class NoNewThreads {
public:
    NoNewThreads()
    {
        getrlimit(RLIMIT_NPROC, &m_before);
        if (getuid() == 0 && syscall(SYS_setresuid, kNobody, kNobody, 0) != 0) {
            m_error = std::string("cannot become another user: ") + std::strerror(errno);
            return;
        }
        rlimit none = m_before;
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_NPROC, &none) != 0) {
            m_error = std::string("cannot limit the threads: ") + std::strerror(errno);
        }
    }
    ~NoNewThreads()
    {
        setrlimit(RLIMIT_NPROC, &m_before);
        if (m_wasRoot) {
            syscall(SYS_setresuid, 0, 0, 0);
        }
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

    const std::string& error() const { return m_error; }

private:
    rlimit m_before{};
    bool m_wasRoot = getuid() == 0;
    std::string m_error;
};

bool threadCanStart()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool waitUntil(const std::atomic<bool>& flag)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string stuckPath = argc > 1 ? argv[1] : "";
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    auto returned = std::make_shared<std::atomic<bool>>(false);

    // 1. The only worker is stuck. No volume is named, so that what refuses
    // the next call can only be the missing thread.
    const std::optional<int> stuck = callWithDeadline(
        QByteArrayView(),
        [stuckPath, opened, returned](CallProgress&) {
            struct stat info {};
            if (!stuckPath.empty()) {
                stat(stuckPath.c_str(), &info);
            } else {
                opened.wait();
            }
            returned->store(true);
            return 0;
        },
        100ms);
    if (stuck.has_value()) {
        return fail("the call meant to be stuck returned at once");
    }

    // 2. A second call while no thread can start.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    bool refused = false;
    {
        const NoNewThreads limit;
        if (!limit.error().empty()) {
            return skip(limit.error());
        }
        if (threadCanStart()) {
            return skip("threads still start under RLIMIT_NPROC 0 (privileged?)");
        }
        try {
            callWithDeadline(QByteArrayView(), [ran](CallProgress&) {
                ran->store(true);
                return 0;
            });
        } catch (const std::system_error& e) {
            refused = true;
            std::fprintf(stderr, "refused: %s\n", e.what());
        }
    }
    if (!refused) {
        return fail("the call was not refused although no thread could start");
    }

    // 3. The stuck call returns and its worker comes free.
    if (!stuckPath.empty()) {
        std::printf("stuck\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    } else {
        gate->set_value();
    }
    if (!waitUntil(*returned)) {
        return fail("the stuck call did not return");
    }
    const std::optional<int> next = callWithDeadline(
        QByteArrayView(), [](CallProgress&) { return 1; }, 10s);
    if (next != 1) {
        return fail("the call after the stuck one did not run");
    }
    if (ran->load()) {
        return fail("the call refused for want of a thread ran later");
    }
    std::printf("the refused call never ran\n");
    return 0;
}
