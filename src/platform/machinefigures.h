// SPDX-License-Identifier: MIT
#pragma once

// Figures of the machine that the About box shows. The queries are reached
// through machineQueries() so that tests can put known figures in their place.

#include <cstdint>
#include <functional>

// Total physical memory in bytes; 0 when the system does not tell.
std::uint64_t totalPhysicalMemory();

// Bytes that an unprivileged user may still write on the volume holding `path`;
// -1 when the query fails.
std::int64_t freeBytesOnVolumeOf(const char* path);

// Free bytes on the volume of the current folder, as freeBytesOnVolumeOf; -1
// also when the volume does not answer within kVolumeDeadline.
std::int64_t freeBytesOfCurrentVolume();

struct MachineQueries {
    std::function<std::uint64_t()> totalPhysicalMemory;
    // The volume of the current folder at the moment of the call.
    std::function<std::int64_t()> freeBytesOfCurrentVolume;
};

// The queries of this machine.
MachineQueries systemMachineQueries();

// The queries in use: the system's unless replaced.
const MachineQueries& machineQueries();

// Replaces the queries in use; returns the ones it replaces.
MachineQueries setMachineQueries(MachineQueries queries);
