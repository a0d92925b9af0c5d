/*
 * Parses and builds chains of extended header records and computes or checks the header CRC-16
 * kept in a 0x00 record. On read, readExtendedHeaders walks the chain using the next-size field at
 * the end of each record and bounds each record. It hands each record to readRecord, which fills
 * ExtendedFields. verifyHeaderCrc needs the headerCrcAt offset that walk recorded and the complete
 * header bytes. On write, ExtendedHeaderChain collects records, appendTo emits them with each
 * one's trailer giving the next one's size, and storeHeaderCrc patches the CRC once every header
 * byte is in place.
 */
#include "unlha/format/ExtendedHeaders.h"

#include "unlha/Error.h"
#include "unlha/format/Crc16.h"
#include "unlha/format/Timestamps.h"

namespace unlha {

namespace {

// Limits how many records one chain may hold, whatever their sizes.
constexpr std::size_t MaxRecords = 4096;

// Bodies, by offset from the byte after the type:
//   HeaderCrc     0 CRC-16 (2), then info bytes
//   FileName      0 name (all of the body)
//   Folder        0 path (all of the body)
//   DosAttribute  0 attribute (2; the high byte unused)
//   WindowsTimes  0 creation (8), 8 last write (8), 16 last access (8)
//   LargeSizes    0 packed size (8), 8 original size (8)
//   CodePage      0 code page (4)
//   UnixMode      0 mode (2)
//   UnixGidUid    0 group id (2), 2 user id (2)
//   UnixTime      0 modification time (4)
constexpr std::size_t LastWriteAt = 8;
constexpr std::size_t OriginalSize64At = 8;
constexpr std::size_t UidAt = 2;

// `at` is the type byte, and `bodySize` excludes that byte and the trailing next-size field. A
// known type with a body shorter than its fixed fields throws. Longer bodies are accepted and
// their extra bytes ignored.
void readRecord(const HeaderBytes& h, std::size_t at, std::size_t bodySize, ExtendedFields& f)
{
    const auto type = static_cast<ExtType>(h.u8(at));
    std::size_t body = at + 1;
    auto needBody = [&](std::size_t n) {
        if (bodySize < n)
            throw FormatError(Damage::Header, "extended header too short");
    };
    switch (type) {
        case ExtType::HeaderCrc:
            needBody(2);
            // Only the position is kept; the CRC is compared later, over the whole header, by
            // verifyHeaderCrc. Info bytes after the two CRC bytes are ignored.
            f.headerCrcAt = body;
            break;
        case ExtType::FileName: f.name = h.text(body, bodySize); break;
        case ExtType::Folder: f.folder = h.text(body, bodySize); break;
        case ExtType::DosAttribute:
            needBody(2);
            // The body is two bytes, but only the low byte is kept.
            f.dosAttribute = h.u8(body);
            break;
        case ExtType::WindowsTimes: {
            needBody(WindowsTimestampsSize);
            // Of the three FILETIMEs, only the last write time is kept.
            const FileTime written = readWindowsTimestamps(h, body);
            f.windowsWriteTime = written.seconds;
            f.windowsWriteNanoseconds = written.nanoseconds;
            break;
        }
        case ExtType::LargeSizes:
            needBody(16);
            f.packedSize64 = h.u64(body);
            f.originalSize64 = h.u64(body + OriginalSize64At);
            break;
        case ExtType::CodePage:
            needBody(4);
            f.codePage = h.u32(body);
            break;
        case ExtType::UnixMode:
            needBody(2);
            f.unixMode = h.u16(body);
            break;
        case ExtType::UnixGidUid:
            needBody(4);
            f.unixGid = h.u16(body);
            f.unixUid = h.u16(body + UidAt);
            break;
        case ExtType::UnixTime:
            needBody(4);
            f.unixTime = h.u32(body);
            break;
        // Comment (0x3F) and unknown types leave `f` unchanged. A later record of a known type
        // overwrites an earlier one.
        default: break;  // comments and unknown types
    }
}

}  // namespace

std::size_t readExtendedHeaders(HeaderBytes& h, std::size_t offset, std::uint64_t firstSize, int sizeWidth,
    std::optional<std::size_t> end, ExtendedFields& fields)
{
    std::uint64_t size = firstSize;
    std::size_t records = 0;
    const auto width = static_cast<std::size_t>(sizeWidth);
    // The size read from each record's last `width` bytes gives the next record's size, and 0 ends
    // the loop.
    while (size != 0) {
        if (++records > MaxRecords)
            throw FormatError(Damage::Header, "too many extended headers");
        // A record must hold at least its type byte and its next-size field. With width 2, size 3
        // is the smallest, giving an empty body.
        if (size <= width)
            throw FormatError(Damage::Header, "extended header too short");
        // After this, size is at most MaxHeader, so the cast to size_t below keeps every bit.
        if (size > HeaderBytes::MaxHeader || offset + size > HeaderBytes::MaxHeader) {
            throw FormatError(Damage::Header, "header is too large");
        }
        const auto recordSize = static_cast<std::size_t>(size);
        // With `end`, the bytes are already loaded and the record must finish at or before it.
        // Without `end`, need() reads the record from the archive and throws if the archive ends
        // early.
        if (end) {
            if (offset + recordSize > *end)
                throw FormatError(Damage::Header, "extended header runs past the header");
        } else {
            h.need(offset + recordSize);
        }
        // The body size subtracts the type byte and the next-size field. For example, size 7 with
        // width 2 gives a 4-byte body.
        readRecord(h, offset, recordSize - 1 - width, fields);
        std::size_t next = offset + recordSize - width;
        size = width == 2 ? h.u16(next) : h.u32(next);
        offset += recordSize;
    }
    return offset;
}

// The CRC runs in three pieces: the bytes before the field, two zeros in its place, then the rest.
// This reproduces what storeHeaderCrc computed with the field zeroed.
void verifyHeaderCrc(const std::vector<std::uint8_t>& header, const ExtendedFields& fields)
{
    if (!fields.headerCrcAt)
        return;
    std::size_t at = *fields.headerCrcAt;
    std::uint16_t stored = static_cast<std::uint16_t>(header[at] | header[at + 1] << 8);
    std::uint16_t crc = crc16(header.data(), at);
    const std::uint8_t zeros[2] = {0, 0};
    crc = crc16(zeros, 2, crc);
    crc = crc16(header.data() + at + 2, header.size() - at - 2, crc);
    if (crc != stored)
        throw FormatError(Damage::Header, "header CRC mismatch");
}

void ExtendedHeaderChain::add(ExtType type, const std::string& body)
{
    // A record's size covers its type byte, body and 2-byte next-size field, and it must fit a
    // 2-byte field. A 65532-byte body gives exactly 0xFFFF.
    if (body.size() + RecordOverhead > 0xFFFF)
        throw Error("extended header too long");
    records_.emplace_back(type, body);
}

std::uint16_t ExtendedHeaderChain::firstSize() const
{
    return records_.empty() ? 0 : static_cast<std::uint16_t>(records_.front().second.size() + RecordOverhead);
}

std::size_t ExtendedHeaderChain::size() const
{
    std::size_t total = 0;
    for (const auto& r : records_)
        total += r.second.size() + RecordOverhead;
    return total;
}

std::optional<std::size_t> ExtendedHeaderChain::appendTo(HeaderBuilder& out) const
{
    std::optional<std::size_t> crcAt;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const auto& [type, body] = records_[i];
        out.u8(static_cast<std::uint8_t>(type));
        // The offset of the body's first byte, where the CRC goes. If more than one 0x00 record
        // was added, the last one's offset is returned.
        if (type == ExtType::HeaderCrc)
            crcAt = out.size();
        out.text(body);
        // Each record ends with the next record's size, and the last ends with 0, which ends
        // readExtendedHeaders' loop.
        out.u16(
            i + 1 < records_.size() ? static_cast<std::uint16_t>(records_[i + 1].second.size() + RecordOverhead) : 0);
    }
    return crcAt;
}

std::string windowsTimestamps(FileTime modified)
{
    const std::string time = le64(toFileTime(modified));
    // Three copies of the 8-byte value make the 24 bytes of WindowsTimestampsSize.
    return time + time + time;
}

FileTime readWindowsTimestamps(const HeaderBytes& header, std::size_t at)
{
    // LastWriteAt selects the second of the three FILETIMEs.
    return fromFileTime(header.u64(at + LastWriteAt));
}

std::string le16(std::uint16_t v)
{
    // Low byte first, so 0x1234 becomes the bytes 0x34 0x12; le32 and le64 build on this the same
    // way.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(std::uint32_t v)
{
    return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16));
}

std::string le64(std::uint64_t v)
{
    return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32));
}

void storeHeaderCrc(std::vector<std::uint8_t>& header, std::size_t crcAt)
{
    // Zeroing the field first makes the CRC cover it as zero, the same rule verifyHeaderCrc
    // applies. The result is then stored low byte first.
    header[crcAt] = header[crcAt + 1] = 0;
    std::uint16_t crc = crc16(header.data(), header.size());
    header[crcAt] = static_cast<std::uint8_t>(crc);
    header[crcAt + 1] = static_cast<std::uint8_t>(crc >> 8);
}

}  // namespace unlha
