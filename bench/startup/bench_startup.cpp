// SPDX-License-Identifier: MIT
// Start-up benchmark: time from process start to the first paint of the main
// window, and peak resident memory at that moment, for Olvirta beside a minimal
// Qt Widgets program, alternating runs in one session. Needs an X display.
//
//   bench_startup <olvirta_firstpaint> <minimal_firstpaint> [runs] [minimal_label_firstpaint]
//
// The optional third program, a minimal window with one label, shows how much of
// the difference is Qt loading its fonts.

#include "benchstats.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double milliseconds;
    long residentKiB;
};

long long nowNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool runOnce(const char* program, Sample& sample)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return false;
    }
    const long long start = nowNanoseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long paintedAt = 0;
    long resident = 0;
    if (std::sscanf(output.c_str(), "%lld %ld", &paintedAt, &resident) != 2) {
        return false;
    }
    sample = {static_cast<double>(paintedAt - start) / 1e6, resident};
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "usage: bench_startup <olvirta_firstpaint> <minimal_firstpaint> "
                             "[runs]  (needs an X display; see bench/startup/run.sh)\n");
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
    const char* withText = argc > 4 ? argv[4] : nullptr;
    std::vector<double> ours, floor, text;
    std::vector<long> oursMemory, floorMemory, textMemory;
    for (int i = 0; i < runs + 1; ++i) {
        Sample a{}, b{}, c{};
        if (!runOnce(argv[1], a) || !runOnce(argv[2], b) || (withText && !runOnce(withText, c))) {
            std::fprintf(stderr, "a run printed no first paint\n");
            return 1;
        }
        if (i == 0) {
            continue; // warm the file cache
        }
        ours.push_back(a.milliseconds);
        floor.push_back(b.milliseconds);
        text.push_back(c.milliseconds);
        oursMemory.push_back(a.residentKiB);
        floorMemory.push_back(b.residentKiB);
        textMemory.push_back(c.residentKiB);
    }
    const double t = median(ours), tf = median(floor);
    const double m = median(oursMemory) / 1024.0, mf = median(floorMemory) / 1024.0;
    std::printf("%-22s %14s %14s\n", "start to first paint", "median ms", "peak RSS MiB");
    std::printf("%-22s %14.1f %14.1f\n", "olvirta", t, m);
    std::printf("%-22s %14.1f %14.1f\n", "minimal Qt window", tf, mf);
    std::printf("%-22s %14.2fx %13.2fx\n", "ratio", t / tf, m / mf);
    if (withText) {
        const double tt = median(text), mt = median(textMemory) / 1024.0;
        std::printf("%-22s %14.1f %14.1f\n", "minimal with a label", tt, mt);
        std::printf("%-22s %14.2fx %13.2fx\n", "olvirta / with label", t / tt, m / mt);
    }
    return 0;
}
