#include "unlha/Error.h"
#include "unlha/format/HeaderLevels.h"
#include "unlha/format/MemberPath.h"
#include "unlha/format/Timestamps.h"

namespace unlha::headers {

// Level 0
//
//  offset  size  field
//  0       1     H: header bytes after offset 1 (whole header = H + 2)
//  1       1     checksum: sum of bytes 2 .. H+1, mod 256
//  2       5     method id "-lh?-"
//  7       4     packed size
//  11      4     original size
//  15      4     MS-DOS time (2) and date (2), local time
//  19      1     MS-DOS attribute
//  20      1     header level 0
//  21      1     N: path length
//  22      N     path, '\' separated (0xFF accepted)
//  22+N    2     CRC-16 of the original data
//  24+N    H-22-N  extension area, by its first byte:
//                  'U' (LHa for UNIX) or 'K' (OS-9/68K), at least 12 bytes:
//                    0x00, UTC mtime(4), ..., and mode(2) uid(2) gid(2) as
//                    its last six bytes (OS-9/68K repeats the time before
//                    them; its "mode" is the OS-9 attribute word)
//                  '9' (OS-9), at least 22 bytes: the attribute word(2), ...,
//                    0xCC at 9, bytes 1 and 2 again at 17 and 18
//                  anything else is ignored
//  H+2           data
namespace {
// The path is at NameAt and the data CRC at dataCrcAt(N) (HeaderLevels.h).
constexpr std::size_t extensionAt(std::size_t pathLength)
{
    return dataCrcAt(pathLength) + 2;
}
// H without the path and the extension area.
constexpr std::size_t FixedHeaderSize = extensionAt(0) - UncountedBytes;
static_assert(FixedHeaderSize == 22);

// The Unix extension area, by offset from its start.
constexpr std::size_t UnixAreaSize = 12;
constexpr std::uint8_t UnixAreaMark = OsUnix;
constexpr std::size_t UnixAreaVersionAt = 1;  // 0
constexpr std::size_t UnixAreaTimeAt = 2;
constexpr std::size_t UnixAreaModeFromEnd = 6;  // mode, then uid (2) and gid (2)

// The OS-9 extension area, by offset from its start.
constexpr std::size_t Os9AreaSize = 22;
constexpr std::size_t Os9AreaTagAt = 9;
constexpr std::uint8_t Os9AreaTag = 0xCC;
constexpr std::size_t Os9AreaAttributesAt = 1;
constexpr std::size_t Os9AreaAttributesAgainAt = 17;

constexpr std::size_t MaxPath = 221;  // the most libarchive accepts
constexpr std::uint8_t AttrArchive = 0x20;
constexpr std::uint8_t AttrFolder = 0x10;
}  // namespace

void readLevel0(HeaderBytes& h, Member& m)
{
    const DosBaseFields b = readLevel0Or1(h, m, FixedHeaderSize, "level-0 header too short for its path");
    const std::size_t headerSize = b.headerSize;
    const std::size_t n = b.nameLength;
    m.packedSize = b.size1;
    m.os = OsGeneric;
    const std::size_t area = extensionAt(n);
    const std::size_t areaSize = headerSize + UncountedBytes - area;
    ExtendedFields f;
    const std::uint8_t mark = areaSize > 0 ? h.u8(area) : 0;
    if ((mark == UnixAreaMark || mark == OsOs9_68k) && areaSize >= UnixAreaSize &&
        h.u8(area + UnixAreaVersionAt) == 0) {
        m.os = mark;
        f.unixTime = h.u32(area + UnixAreaTimeAt);
        f.unixMode = h.u16(area + areaSize - UnixAreaModeFromEnd);
    } else if (mark == OsOs9 && areaSize >= Os9AreaSize && h.u8(area + Os9AreaTagAt) == Os9AreaTag &&
        h.u16(area + Os9AreaAttributesAt) == h.u16(area + Os9AreaAttributesAgainAt)) {
        m.os = OsOs9;
    }
    applyExtended(m, f, h.text(NameAt, n));
}

// Writes the layout above: attribute 0x20 (0x10 for a folder), the path with
// '\' separators (a folder's ends in '\'), and the 12-byte Unix area.
std::vector<std::uint8_t> writeLevel0(const Member& m)
{
    splitMemberPath(m.path, m.isDirectory());
    if (m.path.find('\\') != std::string::npos)
        throw Error("a level-0 header cannot store '\\' in a name: " + m.path);
    std::string path = pathToLevel0(m.path);
    if (path.size() > MaxPath)
        throw Error("path too long for a level-0 header: " + m.path);
    if (m.originalSize > 0xFFFFFFFFu || m.packedSize > 0xFFFFFFFFu)
        throw Error("member too large for a level-0 header: " + m.path);
    HeaderBuilder out;
    out.u8(static_cast<std::uint8_t>(FixedHeaderSize + path.size() + UnixAreaSize));
    out.u8(0);  // the checksum, once the rest is known
    writeCommon(out, m, static_cast<std::uint32_t>(m.packedSize), toDosTime(m.mtime));
    out.u8(m.isDirectory() ? AttrFolder : AttrArchive);
    out.u8(0);
    out.u8(static_cast<std::uint8_t>(path.size()));
    out.text(path);
    out.u16(m.crc);
    out.u8(UnixAreaMark);
    out.u8(0);
    out.u32(static_cast<std::uint32_t>(m.mtime));
    out.u16(modeFor(m));
    out.u16(0);
    out.u16(0);
    out.bytes()[ChecksumAt] = headerChecksum(out.bytes(), out.bytes()[HeaderSizeAt]);
    return std::move(out.bytes());
}

}  // namespace unlha::headers
