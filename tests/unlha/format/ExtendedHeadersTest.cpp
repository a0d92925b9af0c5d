/*
 * Builds extended-header chains with ExtendedHeaderChain and HeaderBuilder, then parses them back
 * through HeaderBytes and readExtendedHeaders into ExtendedFields. The tests check that each known
 * record type yields its value and that a body too short for its type is a FormatError. They also
 * check that a hand-built level-3 header is read by readHeader and refused once a byte after its
 * CRC changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unlha/Error.h"
#include "unlha/format/Crc16.h"
#include "unlha/format/ExtendedHeaders.h"
#include "unlha/format/Header.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::ExtType;
using unlha::le16;
using unlha::le32;
using unlha::le64;

TEST(ExtendedHeaders, ReadsEveryKnownType)
{
    unlha::ExtendedHeaderChain chain;
    // A header-CRC record; appendTo returns where its CRC sits, and the reader must report the
    // same place in headerCrcAt.
    chain.add(ExtType::HeaderCrc, le16(0x1234) + "\x0F");
    chain.add(ExtType::FileName, "name.txt");
    // The literal is split so that the escape \xFF does not take the following b as another hex
    // digit.
    chain.add(ExtType::Folder,
        "a\xFF"
        "b\xFF");
    chain.add(ExtType::Comment, "a comment nobody reads");
    chain.add(ExtType::DosAttribute, le16(0x21));
    // 2021-03-04 05:06:08 UTC as FILETIME, for creation, last write, access.
    const std::uint64_t fileTime = (1614834368ull + 11644473600ull) * 10000000ull;
    chain.add(ExtType::WindowsTimes, le64(1) + le64(fileTime) + le64(2));
    chain.add(ExtType::LargeSizes, le64(5'000'000'000ull) + le64(6'000'000'000ull));
    chain.add(ExtType::CodePage, le32(932));
    chain.add(ExtType::UnixMode, le16(0100755));
    chain.add(ExtType::UnixGidUid, le16(100) + le16(1000));
    chain.add(ExtType::UnixTime, le32(1700000000));
    unlha::HeaderBuilder out;
    out.u16(0);  // two bytes standing for a base header
    auto crcAt = chain.appendTo(out);
    EXPECT_EQ(crcAt, 3u);

    unlha::MemorySource in(out.bytes());
    unlha::HeaderBytes h(in);
    h.need(out.size());
    unlha::ExtendedFields f;
    // Parsing starts at offset 2, past the two leading bytes, and must consume everything through
    // the end of the chain.
    EXPECT_EQ(unlha::readExtendedHeaders(h, 2, chain.firstSize(), 2, out.size(), f), out.size());
    EXPECT_EQ(f.headerCrcAt, 3u);
    EXPECT_EQ(f.name, "name.txt");
    EXPECT_EQ(f.folder,
        "a\xFF"
        "b\xFF");
    EXPECT_EQ(f.dosAttribute, 0x21);
    // Of the three FILETIMEs only the last-write time is kept, converted back from 100 ns ticks
    // since 1601 to 1614834368 Unix seconds.
    EXPECT_EQ(f.windowsWriteTime, 1614834368);
    EXPECT_EQ(f.packedSize64, 5'000'000'000ull);
    EXPECT_EQ(f.originalSize64, 6'000'000'000ull);
    EXPECT_EQ(f.codePage, 932u);
    EXPECT_EQ(f.unixMode, 0100755);
    EXPECT_EQ(f.unixGid, 100);
    EXPECT_EQ(f.unixUid, 1000);
    EXPECT_EQ(f.unixTime, 1700000000);
}

TEST(ExtendedHeaders, ShortBodiesAreFormatErrors)
{
    // Each record type with a fixed-size body gets a one-byte body, "x".
    for (ExtType type : {ExtType::HeaderCrc, ExtType::DosAttribute, ExtType::WindowsTimes, ExtType::LargeSizes,
             ExtType::CodePage, ExtType::UnixMode, ExtType::UnixGidUid, ExtType::UnixTime}) {
        unlha::ExtendedHeaderChain chain;
        chain.add(type, "x");
        unlha::HeaderBuilder out;
        chain.appendTo(out);
        unlha::MemorySource in(out.bytes());
        unlha::HeaderBytes h(in);
        h.need(out.size());
        unlha::ExtendedFields f;
        EXPECT_THROW(unlha::readExtendedHeaders(h, 0, chain.firstSize(), 2, out.size(), f), unlha::FormatError)
            << int(type);
    }
}

// A level-3 header as LHA for OS/2 writes it: 4-byte sizes, CRC and name records.
TEST(ExtendedHeaders, Level3HeadersAreRead)
{
    std::vector<std::uint8_t> bytes = {4, 0, '-', 'l', 'h', '0', '-', 5, 0, 0, 0,  // packed size
        5, 0, 0, 0,                                                                // original size
        0xc0, 0x6a, 0x40, 0x60,                                                    // 2021-03-04 05:06:08 UTC
        0x20, 3, 0x12, 0x34, '2',                                                  // reserved, level, data CRC, OS/2
        52, 0, 0, 0,                                                               // total header length
        7, 0, 0, 0,                                                                // first extended header size
        0x00, 0, 0, 13, 0, 0, 0,                                                   // header CRC; next 13
        0x01, 'f', 'i', 'l', 'e', '.', 't', 'x', 't', 0, 0, 0, 0};
    // The CRC is taken while its field, bytes 33 and 34, still holds zeros, and is then stored
    // there in little-endian order.
    std::uint16_t crc = unlha::crc16(bytes.data(), bytes.size());
    bytes[33] = static_cast<std::uint8_t>(crc);
    bytes[34] = static_cast<std::uint8_t>(crc >> 8);

    unlha::MemorySource in(bytes);
    auto h = unlha::readHeader(in);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->member.path, "file.txt");
    EXPECT_EQ(h->member.headerLevel, 3);
    // The data CRC bytes 0x12 0x34 are read as little-endian 0x3412, and the time bytes the same
    // way.
    EXPECT_EQ(h->member.crc, 0x3412);
    EXPECT_EQ(h->member.mtime, 0x60406AC0);
    EXPECT_EQ(h->member.os, '2');
    // The header holds all 52 bytes: 39 through the end of the CRC record plus the 13-byte name
    // record.
    EXPECT_EQ(h->bytes.size(), 52u);

    // Byte 40 is the name's first letter, changed after the CRC was stored, so the header CRC no
    // longer matches.
    bytes[40] ^= 1;
    unlha::MemorySource damaged(bytes);
    EXPECT_THROW(unlha::readHeader(damaged), unlha::FormatError);
}

}  // namespace
