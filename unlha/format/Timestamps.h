#pragma once
#include <cstdint>

namespace unlha {

// MS-DOS date and time (levels 0 and 1) as one 32-bit value, date in the high
// half. They hold local time of the machine that wrote them; times outside
// 1980..2107 are clamped.
std::uint32_t toDosTime(std::int64_t unixTime);
std::int64_t fromDosTime(std::uint32_t dosTime);

// A modification time to the nanosecond.
struct FileTime {
    std::int64_t seconds = 0;       // since 1970-01-01 UTC
    std::uint32_t nanoseconds = 0;  // 0..999'999'999
};

// Windows FILETIME: 100 ns ticks since 1601-01-01 UTC. Going there drops
// what is finer than a tick.
constexpr std::uint32_t FileTimeTick = 100;  // nanoseconds
FileTime fromFileTime(std::uint64_t fileTime);
std::uint64_t toFileTime(FileTime time);

}  // namespace unlha
