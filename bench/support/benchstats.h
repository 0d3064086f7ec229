// SPDX-License-Identifier: MIT
#pragma once

// What the benchmarks share: the figure they report of their timed runs, and
// the memory figures the system keeps for the process. Plain C++, so that the
// benchmarks without Qt use it too.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The middle of the runs (the upper one of an even count): a run slowed by
// another load on the shared machine does not move it.
template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/self/status in KiB, such as "VmRSS:" (resident now) or
// "VmHWM:" (the peak so far); 0 where it cannot be read.
inline long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(field);
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::strtol(line.c_str() + length, nullptr, 10);
        }
    }
    return 0;
}
