// SPDX-License-Identifier: MIT
#pragma once

// What the benchmarks share: the figure they report of their timed runs, and
// the memory figures the system keeps for the process. Plain C++, so that the
// benchmarks without Qt use it too.

#include <algorithm>
#include <cstdio>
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

// Runs `command` (its program first) as a fresh process and returns what it
// wrote to its standard output; empty when it could not run or failed. A
// benchmark runs itself this way to time what a program does first, with no
// memory or state left by runs before it.
inline std::string outputOfFreshProcess(const std::vector<std::string>& command)
{
    std::string commandLine;
    for (const std::string& part : command) {
        commandLine += '\'';
        for (const char c : part) {
            commandLine += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        commandLine += "' ";
    }
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    return ::pclose(pipe) == 0 ? output : std::string();
}
