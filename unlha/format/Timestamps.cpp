/*
 * Converts between Unix seconds and the packed MS-DOS date-time word, and between FILETIME ticks
 * and FileTime seconds plus nanoseconds. The DOS pair goes through the C library's local-time
 * functions, so its results depend on the machine's time zone. The FILETIME pair is plain
 * arithmetic on a fixed epoch offset.
 */
#include "unlha/format/Timestamps.h"

#include <ctime>

namespace unlha {

std::uint32_t toDosTime(std::int64_t unixTime)
{
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm local{};
    // If localtime_r fails, the zeroed tm reads as year 1900, so the clamp below returns the 1980
    // minimum.
    if (localtime_r(&t, &local) == nullptr)
        local = std::tm{};
    int year = local.tm_year + 1900;
    if (year < 1980)
        return (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
    if (year > 2107)
        return 0xFF9FBF7Du;  // 2107-12-31 23:59:58
    // Year-1980 goes in bits 25..31, month 21..24, day 16..20, hour 11..15, minute 5..10 and
    // seconds/2 in 0..4, so an odd second rounds down: 13:45:07 packs hour 13, minute 45 and 3.
    return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
        static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
        static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2);
}

std::int64_t fromDosTime(std::uint32_t dosTime)
{
    // Zero is taken as no time and maps to Unix 0 without going through mktime.
    if (dosTime == 0)
        return 0;
    std::tm local{};
    local.tm_year = static_cast<int>(dosTime >> 25) + 80;
    local.tm_mon = static_cast<int>((dosTime >> 21) & 0xF) - 1;
    local.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
    // -1 lets mktime decide whether daylight saving applied at that local time.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

namespace {
constexpr std::uint64_t TicksPerSecond = 10000000;
constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;
}  // namespace

FileTime fromFileTime(std::uint64_t fileTime)
{
    // For example, 116444736012345678 ticks gives 11644473601 - 11644473600 = 1 second, and the
    // remainder of 2345678 ticks gives 234567800 ns.
    return {static_cast<std::int64_t>(fileTime / TicksPerSecond) - SecondsFrom1601To1970,
        static_cast<std::uint32_t>(fileTime % TicksPerSecond) * FileTimeTick};
}

std::uint64_t toFileTime(FileTime time)
{
    const std::int64_t seconds = time.seconds + SecondsFrom1601To1970;
    if (seconds < 0)
        return 0;
    // Integer division drops nanoseconds finer than a tick, so 234567899 ns becomes 2345678 ticks.
    return static_cast<std::uint64_t>(seconds) * TicksPerSecond + time.nanoseconds / FileTimeTick;
}

}  // namespace unlha
