#include <algorithm>

#include "unlha/Error.h"
#include "unlha/format/HeaderLevels.h"
#include "unlha/format/MemberPath.h"

namespace unlha::headers {

// Level 2
//
//  offset  size  field
//  0       2     T: total header length (base + extended headers + padding)
//  2       5     method id
//  7       4     packed size (data only)
//  11      4     original size
//  15      4     modification time, Unix seconds UTC
//  19      1     0x20
//  20      1     header level 2
//  21      2     CRC-16 of the original data
//  23      1     OS id
//  24      2     size of the first extended header
//  26      ...   extended headers: type(1) body size of next(2), last next = 0
//  T-1     0/1   optional padding byte
//  T             data
namespace {
constexpr std::size_t TotalSizeAt = 0;
// Level2DataCrcAt and Level2OsAt are shared with level 3 (HeaderLevels.h).
constexpr std::size_t FirstExtendedSizeAt = 24;
constexpr std::size_t BaseSize = 26;
constexpr std::size_t MaxHeader = 0xFFFF;
constexpr std::uint32_t CodePageUtf8 = 65001;
}  // namespace

namespace {
// Whether the chain of extended headers ends within the first `total` bytes.
bool chainFits(const HeaderBytes& h, std::size_t total)
{
    std::size_t at = BaseSize;
    std::size_t size = h.u16(FirstExtendedSizeAt);
    while (size >= RecordOverhead) {
        if (at + size > total)
            return false;
        at += size;
        size = h.u16(at - 2);
    }
    return true;
}
}  // namespace

void readLevel2(HeaderBytes& h, Member& m)
{
    std::size_t total = h.u16(TotalSizeAt);
    if (total < BaseSize)
        throw FormatError(Damage::Header, "level-2 header too short");
    h.need(total);
    // LHa for OS-9/68K stores the length of what follows the size field, two
    // bytes short of the whole; its records then run past that length.
    if (h.u8(Level2OsAt) == OsOs9_68k && !chainFits(h, total)) {
        total += 2;
        h.need(total);
    }
    readLevel2Or3(h, m, BaseSize, h.u16(FirstExtendedSizeAt), 2, total);
}

// Writes the layout above with OS 'U' and the extended headers 0x00 (header
// CRC), 0x01 (name; empty for a folder), 0x02 (folder, when there is one),
// 0x50 (mode, left out when it is the usual one), 0x46 (code page 65001) when
// the path is not plain ASCII, so that readers which honour it (libarchive)
// know the names are UTF-8, and 0x42
// for sizes beyond 32 bits. A length that is a multiple
// of 256 would start with a 0x00 byte, which readers take for the end of the
// archive; such a header gets the 6-byte form of 0x00 instead of padding.
std::vector<std::uint8_t> writeLevel2(const Member& m)
{
    SplitPath split = splitMemberPath(m.path, m.isDirectory());
    bool large = m.originalSize > 0xFFFFFFFFu || m.packedSize > 0xFFFFFFFFu;
    bool ascii = std::all_of(m.path.begin(), m.path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });

    auto build = [&](bool longCrcRecord) {
        ExtendedHeaderChain chain;
        chain.add(ExtType::HeaderCrc, longCrcRecord ? std::string(3, '\0') : le16(0));
        if (!ascii)
            chain.add(ExtType::CodePage, le32(CodePageUtf8));
        chain.add(ExtType::FileName, split.name);
        if (!split.folder.empty())
            chain.add(ExtType::Folder, folderToField(split.folder));
        if (!hasUsualMode(m))
            chain.add(ExtType::UnixMode, le16(modeFor(m)));
        // The modification time's part of a second, when known.
        if (m.mtimeNanoseconds)
            chain.add(ExtType::WindowsTimes, windowsTimestamps({m.mtime, *m.mtimeNanoseconds}));
        if (large)
            chain.add(ExtType::LargeSizes, le64(m.packedSize) + le64(m.originalSize));
        return chain;
    };
    ExtendedHeaderChain chain = build(false);
    if ((BaseSize + chain.size()) % 256 == 0)
        chain = build(true);
    std::size_t total = BaseSize + chain.size();
    if (total > MaxHeader)
        throw Error("header too long for " + m.path);

    HeaderBuilder out;
    out.u16(static_cast<std::uint16_t>(total));
    writeCommon(out, m, static_cast<std::uint32_t>(m.packedSize), static_cast<std::uint32_t>(m.mtime));
    out.u8(ReservedByte);
    out.u8(2);
    out.u16(m.crc);
    out.u8(OsUnix);
    out.u16(chain.firstSize());
    std::size_t crcAt = *chain.appendTo(out);
    storeHeaderCrc(out.bytes(), crcAt);
    return std::move(out.bytes());
}

}  // namespace unlha::headers
