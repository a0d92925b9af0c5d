#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unlha/format/HeaderBytes.h"
#include "unlha/format/Timestamps.h"

namespace unlha {

// Extended header types this archiver reads or writes; every reader skips
// the types it does not know. The layout of each body is in readRecord().
enum class ExtType : std::uint8_t {
    HeaderCrc = 0x00,  // CRC-16 of the whole header, then optional info bytes
    FileName = 0x01,
    Folder = 0x02,   // components each ended by 0xFF; a leading 0xFF: from the root
    Comment = 0x3F,  // read by nobody
    DosAttribute = 0x40,
    WindowsTimes = 0x41,  // creation, last write, last access, as FILETIME
    LargeSizes = 0x42,    // 64-bit packed and original sizes
    CodePage = 0x46,      // of the names, e.g. 932 or 65001
    UnixMode = 0x50,
    UnixGidUid = 0x51,  // group first, unlike the level-0 Unix area
    UnixTime = 0x54,    // modification time, Unix seconds UTC
};

// A record at levels 1 and 2: its type byte, its body, and the 2-byte size
// of the next record; its own size counts all three.
constexpr std::size_t RecordOverhead = 1 + 2;

// What the extended headers of one member say. Unknown types are skipped.
struct ExtendedFields {
    std::optional<std::size_t> headerCrcAt;         // offset of the 0x00 record's CRC in the header
    std::optional<std::string> name;                // 0x01
    std::optional<std::string> folder;              // 0x02, raw (0xFF separators)
    std::optional<std::uint8_t> dosAttribute;       // 0x40
    std::optional<std::int64_t> windowsWriteTime;   // 0x41, as Unix time
    std::uint32_t windowsWriteNanoseconds = 0;      // 0x41, the part of its second
    std::optional<std::uint64_t> packedSize64;      // 0x42
    std::optional<std::uint64_t> originalSize64;    // 0x42
    std::optional<std::uint32_t> codePage;          // 0x46
    std::optional<std::uint16_t> unixMode;          // 0x50
    std::optional<std::uint16_t> unixGid, unixUid;  // 0x51
    std::optional<std::int64_t> unixTime;           // 0x54
};

// The body of the Windows timestamps record (ExtType::WindowsTimes):
// creation, last write and last access as FILETIME, 8 bytes each. Readers
// that do not know it skip it.
constexpr std::size_t WindowsTimestampsSize = 24;
// Its body, with the modification time in all three places: the creation and
// access times are not kept, and a reader that sets them gets a sane value.
std::string windowsTimestamps(FileTime modified);
// The last write time from the body at `at`.
FileTime readWindowsTimestamps(const HeaderBytes& header, std::size_t at);

// Reads the chain whose first record, `firstSize` bytes long, begins at
// `offset`. Each record is type, body, and the size of the next record in
// `sizeWidth` (2 or 4) bytes; size 0 ends the chain. With `end`, records must
// lie before it (levels 2, 3); without, they are pulled from the archive as
// the chain goes (level 1). Returns the offset just past the chain.
std::size_t readExtendedHeaders(HeaderBytes& header, std::size_t offset, std::uint64_t firstSize, int sizeWidth,
    std::optional<std::size_t> end, ExtendedFields& fields);

// FormatError unless the CRC-16 of the whole header, with the 0x00 record's
// CRC bytes taken as zero, matches them. Does nothing without a 0x00 record.
void verifyHeaderCrc(const std::vector<std::uint8_t>& header, const ExtendedFields& fields);

// Builds a chain of level-1/2 records (2-byte sizes).
class ExtendedHeaderChain {
public:
    void add(ExtType type, const std::string& body);
    // The size of the first record, stored in the base header (0 if none).
    std::uint16_t firstSize() const;
    // Appends the records; returns the offset in `out` of the 0x00 record's
    // CRC field, if a 0x00 record was added.
    std::optional<std::size_t> appendTo(HeaderBuilder& out) const;
    std::size_t size() const;

private:
    std::vector<std::pair<ExtType, std::string>> records_;
};

// Little-endian bytes for record bodies.
std::string le16(std::uint16_t v);
std::string le32(std::uint32_t v);
std::string le64(std::uint64_t v);

// Computes the header CRC over `header` and stores it at `crcAt`.
void storeHeaderCrc(std::vector<std::uint8_t>& header, std::size_t crcAt);

}  // namespace unlha
