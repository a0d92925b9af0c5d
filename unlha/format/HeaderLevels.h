#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "unlha/format/Archive.h"
#include "unlha/format/ExtendedHeaders.h"
#include "unlha/format/HeaderBytes.h"

// The readers and writers of each header level, and what they share.
namespace unlha::headers {

// Offsets every level shares (the diagrams in HeaderLevel0.cpp .. HeaderLevel3.cpp):
//  offset  size  field
//  2       5     method id "-lh?-"
//  7       4     packed size (level 1: skip size)
//  11      4     original size
//  15      4     time (MS-DOS at levels 0/1, Unix at 2/3)
//  19      1     MS-DOS attribute (level 0), else 0x20
//  20      1     header level
constexpr std::size_t MethodAt = 2;
constexpr std::size_t MethodLength = 5;
constexpr std::size_t Size1At = 7;
constexpr std::size_t OriginalSizeAt = 11;
constexpr std::size_t TimeAt = 15;
constexpr std::size_t AttributeAt = 19;
constexpr std::size_t LevelAt = 20;
constexpr std::size_t CommonSize = 22;  // bytes every level has: up to the level byte and one more

// Levels 0 and 1: H at 0 counts the bytes after the checksum at 1; the name
// and the data CRC follow the level byte.
constexpr std::size_t HeaderSizeAt = 0;
constexpr std::size_t ChecksumAt = 1;
constexpr std::size_t UncountedBytes = 2;  // H leaves out itself and the checksum
constexpr std::size_t NameLengthAt = 21;
constexpr std::size_t NameAt = 22;
constexpr std::size_t dataCrcAt(std::size_t nameLength)
{
    return NameAt + nameLength;
}

// Levels 2 and 3 keep these at the same offsets.
constexpr std::size_t Level2DataCrcAt = 21;
constexpr std::size_t Level2OsAt = 23;

constexpr std::uint8_t ReservedByte = 0x20;  // offset 19 at levels 1 and 2

// OS ids (level 1: after the data CRC; levels 2 and 3: offset 23; level 0
// has none, unless its extension area names one).
constexpr std::uint8_t OsUnix = 'U';
constexpr std::uint8_t OsGeneric = 0x00;  // also what a level-0 header without an OS id reads as
constexpr std::uint8_t OsMsDos = 'M';
constexpr std::uint8_t OsOs2 = '2';
constexpr std::uint8_t OsAtari = 'a';
constexpr std::uint8_t OsLhark = 0x20;  // LHARK, an MS-DOS archiver
constexpr std::uint8_t OsOs9 = '9';
constexpr std::uint8_t OsOs9_68k = 'K';
constexpr std::uint8_t OsMacintosh = 'm';

// Each reader gets the first CommonSize bytes already in `h`, pulls the rest,
// and fills `m` with what the header says.
void readLevel0(HeaderBytes& h, Member& m);
void readLevel1(HeaderBytes& h, Member& m);
void readLevel2(HeaderBytes& h, Member& m);
void readLevel3(HeaderBytes& h, Member& m);

std::vector<std::uint8_t> writeLevel0(const Member& m);
std::vector<std::uint8_t> writeLevel1(const Member& m);
std::vector<std::uint8_t> writeLevel2(const Member& m);

// Offsets 2..18: method id, two 32-bit sizes and the raw time field.
struct CommonFields {
    std::string methodId;
    std::uint32_t size1 = 0;  // packed size (level 1: skip size)
    std::uint32_t originalSize = 0;
    std::uint32_t time = 0;
};
CommonFields readCommon(const HeaderBytes& h);
void writeCommon(HeaderBuilder& out, const Member& m, std::uint32_t size1, std::uint32_t time);

// 8-bit sum of bytes 2 .. H+1 of a level-0/1 header.
std::uint8_t headerChecksum(const std::vector<std::uint8_t>& bytes, std::size_t headerSize);

// Sets m.path from the folder (0x02) and the name (0x01, else `baseField`,
// the '\'-separated name field of levels 0 and 1), the time from extended
// headers where they have one, and the mode; reads m.os and m.headerLevel.
// A name is cut at a NUL, what follows it kept as m.comment. A member
// without a name that holds nothing gets an empty path (the reader passes
// over it). FormatError for any other member without a usable path.
void applyExtended(Member& m, const ExtendedFields& f, std::string_view baseField);

// The fields levels 2 and 3 keep at the same offsets (sizes, Unix time, data
// CRC at 21, OS id at 23), then the extended headers that start at `baseSize`,
// whose size fields are `sizeWidth` bytes wide; the header CRC is checked.
void readLevel2Or3(
    HeaderBytes& h, Member& m, std::size_t baseSize, std::uint64_t firstExtendedSize, int sizeWidth, std::size_t total);

// What levels 0 and 1 share: H at 0, its checksum at 1, the name length N at
// 21 and the data CRC after the name. Pulls the H + 2 bytes of the base
// header, checks that it holds at least `fixedAfterName` bytes past the name
// (FormatError `tooShort` if not) and its checksum, and sets the method, the
// original size, the MS-DOS time and the CRC.
struct DosBaseFields {
    std::size_t headerSize;  // H
    std::size_t nameLength;  // N
    std::uint32_t size1;     // packed size (level 1: skip size)
};
DosBaseFields readLevel0Or1(HeaderBytes& h, Member& m, std::size_t fixedAfterName, const char* tooShort);

// Unix mode for the header: the member's, or the usual default.
std::uint16_t modeFor(const Member& m);
// Whether the member's mode is the usual one (0644 for a file, 0755 for a
// folder), which our headers leave out: a Unix header without 0x50 reads as it.
bool hasUsualMode(const Member& m);

}  // namespace unlha::headers
