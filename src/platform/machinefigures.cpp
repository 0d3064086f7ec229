// SPDX-License-Identifier: MIT
#include "platform/machinefigures.h"

#include "platform/boundedcall.h"

#include <limits>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <utility>

namespace {

MachineQueries& current()
{
    static MachineQueries queries = systemMachineQueries();
    return queries;
}

// a × b, or the largest signed count when that does not fit.
std::int64_t productOrMax(std::uint64_t a, std::uint64_t b)
{
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (a != 0 && b > limit / a) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(a * b);
}

} // namespace

std::uint64_t totalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return 0;
    }
    // totalram counts units of mem_unit bytes.
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

std::int64_t freeBytesOnVolumeOf(const char* path)
{
    struct statvfs volume {};
    if (statvfs(path, &volume) != 0) {
        return -1;
    }
    // f_bavail leaves out the blocks reserved for root; f_frsize is the unit
    // in which the block counts are given.
    return productOrMax(volume.f_bavail, volume.f_frsize);
}

std::int64_t freeBytesOfCurrentVolume()
{
    // The current folder may be on a share that no longer answers; the
    // figure then reads as a failed query.
    const std::optional<std::int64_t> bytes =
        callWithDeadline(".", [](CallProgress&) { return freeBytesOnVolumeOf("."); });
    return bytes.value_or(-1);
}

MachineQueries systemMachineQueries()
{
    return {&totalPhysicalMemory, &freeBytesOfCurrentVolume};
}

const MachineQueries& machineQueries()
{
    return current();
}

MachineQueries setMachineQueries(MachineQueries queries)
{
    return std::exchange(current(), std::move(queries));
}
