// Modification times below the second, kept in the Windows timestamps record
// of level-2 headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "unlha/format/ExtendedHeaders.h"
#include "unlha/format/Header.h"
#include "unlha/format/Timestamps.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::FileTime;
using unlha::Member;

Member sample(int level)
{
    Member m;
    m.methodId = "-lh7-";
    m.path = "/home/user/save/slot1.dat";
    m.packedSize = 100;
    m.originalSize = 300;
    m.mtime = 1614834368;  // 2021-03-04 05:06:08 UTC
    m.headerLevel = static_cast<std::uint8_t>(level);
    return m;
}

Member reread(const std::vector<std::uint8_t>& bytes)
{
    unlha::MemorySource in(bytes);
    return unlha::readHeader(in)->member;
}

TEST(Timestamps, FileTimeKeepsTicksOf100Nanoseconds)
{
    const std::uint64_t ticks = (1614834368ull + 11644473600ull) * 10'000'000 + 5'000'001;
    EXPECT_EQ(unlha::toFileTime({1614834368, 500'000'123}), ticks);
    const FileTime back = unlha::fromFileTime(ticks);
    EXPECT_EQ(back.seconds, 1614834368);
    EXPECT_EQ(back.nanoseconds, 500'000'100u);
    EXPECT_EQ(unlha::toFileTime({-11644473601, 0}), 0u);  // before 1601: the earliest there is
}

TEST(Timestamps, Level2KeepsThePartOfASecondInTheWindowsRecord)
{
    Member m = sample(2);
    const std::vector<std::uint8_t> plain = unlha::writeHeader(m);
    EXPECT_FALSE(reread(plain).mtimeNanoseconds);

    m.mtimeNanoseconds = 123'456'789;
    const std::vector<std::uint8_t> fine = unlha::writeHeader(m);
    EXPECT_EQ(fine.size(), plain.size() + 3 + unlha::WindowsTimestampsSize);
    const Member back = reread(fine);
    EXPECT_EQ(back.mtime, 1614834368);
    EXPECT_EQ(back.mtimeNanoseconds, 123'456'700u);
    // The base header's time stays the whole seconds, for readers that skip the record.
    EXPECT_TRUE(std::equal(plain.begin() + 2, plain.begin() + 21, fine.begin() + 2));
}

TEST(Timestamps, Levels0And1AreUnchanged)
{
    for (int level : {0, 1}) {
        Member m = sample(level);
        const std::vector<std::uint8_t> plain = unlha::writeHeader(m);
        m.mtimeNanoseconds = 123'456'789;
        EXPECT_EQ(unlha::writeHeader(m), plain) << level;
        EXPECT_FALSE(reread(plain).mtimeNanoseconds) << level;
    }
}

// A record whose time is of another second than the one the member keeps
// (another tool's creation time mix-up) says nothing about its fraction.
TEST(Timestamps, ARecordOfAnotherSecondIsNotUsed)
{
    Member m = sample(2);
    m.mtimeNanoseconds = 250'000'000;
    m.mtime += 1;
    std::vector<std::uint8_t> bytes = unlha::writeHeader(m);
    // Put the base time back one second, with the header CRC recomputed.
    Member base = sample(2);
    base.mtimeNanoseconds = 250'000'000;
    std::vector<std::uint8_t> expected = unlha::writeHeader(base);
    std::copy(expected.begin() + 15, expected.begin() + 19, bytes.begin() + 15);
    unlha::storeHeaderCrc(bytes, 27);  // the header CRC record comes first
    const Member back = reread(bytes);
    EXPECT_EQ(back.mtime, 1614834368);
    EXPECT_FALSE(back.mtimeNanoseconds);
}

}  // namespace
