/*
 * Reads one LZH member header from a byte source, or writes one for a Member, dispatching on the
 * header level byte. readHeader reads one byte first, so a 0 byte or end of input ends the
 * archive. It then wraps the source so HeaderBytes sees that byte again, checks the shape of the
 * method id and calls the level reader. readLevel0 and readLevel0Or1 share the base-field readers
 * here. readLevel0 and readLevel2Or3 both end in applyExtended, which turns the name, folder, time
 * and mode fields into the member's path, mtime, comment and unixMode. The StoredHeader returned
 * keeps the raw header bytes next to the parsed member.
 */
#include "unlha/format/Header.h"

#include "unlha/Error.h"
#include "unlha/format/HeaderLevels.h"
#include "unlha/format/MemberPath.h"
#include "unlha/format/Timestamps.h"

namespace unlha {

namespace headers {

CommonFields readCommon(const HeaderBytes& h)
{
    CommonFields c;
    // Every level keeps these four fields at the same offsets. size1 is returned raw for each
    // level's reader to interpret.
    c.methodId = h.text(MethodAt, MethodLength);
    c.size1 = h.u32(Size1At);
    c.originalSize = h.u32(OriginalSizeAt);
    c.time = h.u32(TimeAt);
    return c;
}

void writeCommon(HeaderBuilder& out, const Member& m, std::uint32_t size1, std::uint32_t time)
{
    // The id is written raw at a fixed width, so any other length would shift every later field.
    if (m.methodId.size() != MethodLength)
        throw Error("invalid method id \"" + m.methodId + "\"");
    out.text(m.methodId);
    out.u32(size1);
    out.u32(static_cast<std::uint32_t>(m.originalSize));
    out.u32(time);
}

std::uint8_t headerChecksum(const std::vector<std::uint8_t>& bytes, std::size_t headerSize)
{
    unsigned sum = 0;
    // This sums headerSize bytes after the uncounted prefix, so by the level-0 layout bytes 2
    // through H+1. The cast to uint8_t takes the sum modulo 256.
    for (std::size_t i = UncountedBytes; i < headerSize + UncountedBytes; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

DosBaseFields readLevel0Or1(HeaderBytes& h, Member& m, std::size_t fixedAfterName, const char* tooShort)
{
    DosBaseFields b{h.u8(HeaderSizeAt), 0, 0};
    // The header size is a single byte, so this loads the whole header, at most 255 bytes plus the
    // prefix, before any field past the common part is read.
    h.need(b.headerSize + UncountedBytes);
    b.nameLength = h.u8(NameLengthAt);
    // The header must hold the fixed part plus the name. With fixedAfterName 22, a header size of
    // 30 and a name of 10 bytes gives 32 > 30 and throws.
    if (b.headerSize < fixedAfterName + b.nameLength)
        throw FormatError(Damage::Header, tooShort);
    if (headerChecksum(h.bytes(), b.headerSize) != h.u8(ChecksumAt))
        throw FormatError(Damage::Header, "header checksum mismatch");
    CommonFields c = readCommon(h);
    m.methodId = c.methodId;
    m.originalSize = c.originalSize;
    m.mtime = fromDosTime(c.time);
    // A DOS time of 0 marks the time as unknown.
    m.mtimeKnown = c.time != 0;
    m.crc = h.u16(dataCrcAt(b.nameLength));
    b.size1 = c.size1;
    return b;
}

namespace {

// OS-9 archivers keep the OS-9 attribute word where a Unix mode would be
// (0x50, the level-0 extension area): it is not a Unix mode.
bool keepsOs9Attributes(std::uint8_t os)
{
    return os == OsOs9 || os == OsOs9_68k;
}

// Systems whose names are MS-DOS names, upper case when the archiver kept
// them as the system gave them.
bool writesDosNames(std::uint8_t os)
{
    return os == OsGeneric || os == OsMsDos || os == OsOs2 || os == OsAtari || os == OsLhark;
}

}  // namespace

void applyExtended(Member& m, const ExtendedFields& f, std::string_view baseField)
{
    // A 0x01 record's name takes precedence over the base field, which only level 0 passes in.
    // Bytes after a NUL in the chosen name become the member comment.
    std::string_view name = f.name ? std::string_view(*f.name) : baseField;
    if (const std::size_t nul = name.find('\0'); nul != std::string_view::npos) {
        m.comment = std::string(name.substr(nul + 1));
        name = name.substr(0, nul);
    }
    std::string folder = f.folder ? folderFromField(*f.folder) : std::string();
    // Only a base-field name goes through pathFromLevel0; a 0x01 name is appended after the folder
    // unchanged.
    m.path = folder + (f.name ? std::string(name) : pathFromLevel0(name));
    // No file system name can hold a NUL; one would cut the path short.
    if (m.path.find('\0') != std::string::npos)
        throw FormatError(Damage::Header, "member path holds a NUL byte");
    const bool named = !m.path.empty() && m.path.back() != '/';
    // A folder with no path, or an unnamed member of size 0, gets an empty path. A folder with a
    // path gets a trailing '/', so "docs" becomes "docs/". An unnamed member with data throws.
    if (m.isDirectory() ? m.path.empty() : !named && m.originalSize == 0) {
        // A folder entry without a path (LHa for UNIX at level 0), an empty
        // member without a name (an Amiga archiver's folder): nothing to make.
        m.path.clear();
    } else if (m.isDirectory()) {
        if (m.path.back() != '/')
            m.path.push_back('/');
    } else if (!named) {
        throw FormatError(Damage::Header, "member without a file name");
    }
    if (writesDosNames(m.os))
        m.path = lowerCaseIfAllCapitals(m.path);
    // A 0x41 time overrides the base time only below level 2. A 0x54 time, applied next, overrides
    // both.
    if (f.windowsWriteTime && m.headerLevel < 2)
        m.mtime = *f.windowsWriteTime;
    if (f.unixTime)
        m.mtime = *f.unixTime;
    m.mtimeKnown = m.mtimeKnown || f.unixTime || (f.windowsWriteTime && m.headerLevel < 2);
    // Nanoseconds are taken only when the 0x41 time is the value left in mtime. A 0x54 time one
    // second later leaves mtimeNanoseconds unchanged.
    if (f.windowsWriteTime && *f.windowsWriteTime == m.mtime)
        m.mtimeNanoseconds = f.windowsWriteNanoseconds;
    // A stored mode is used unless the OS is OS-9, where that word is an attribute. Otherwise a
    // Unix member gets modeFor(m), which falls back to usualMode.
    if (f.unixMode && !keepsOs9Attributes(m.os))
        m.unixMode = *f.unixMode;
    else if (m.os == OsUnix)
        m.unixMode = modeFor(m);
}

// The chain is bounded by `total`, and in that mode readExtendedHeaders reads no more bytes, so
// the caller must already have loaded `total` bytes.
void readLevel2Or3(
    HeaderBytes& h, Member& m, std::size_t baseSize, std::uint64_t firstExtendedSize, int sizeWidth, std::size_t total)
{
    CommonFields c = readCommon(h);
    m.methodId = c.methodId;
    m.packedSize = c.size1;
    m.originalSize = c.originalSize;
    // Stored as is, with no MS-DOS time conversion as at levels 0 and 1.
    m.mtime = c.time;
    m.crc = h.u16(Level2DataCrcAt);
    m.os = h.u8(Level2OsAt);
    ExtendedFields f;
    readExtendedHeaders(h, baseSize, firstExtendedSize, sizeWidth, total, f);
    // The 64-bit sizes from a 0x42 record replace the 32-bit base fields.
    if (f.packedSize64)
        m.packedSize = *f.packedSize64;
    if (f.originalSize64)
        m.originalSize = *f.originalSize64;
    // The CRC check runs after the chain has been walked, so headerCrcAt is known, and before any
    // field reaches the member's path.
    verifyHeaderCrc(h.bytes(), f);
    applyExtended(m, f, {});
}

namespace {
std::uint16_t usualMode(const Member& m)
{
    // The octal values combine the file-type bits with permissions: a directory gets rwxr-xr-x and
    // a regular file gets rw-r--r--.
    return m.isDirectory() ? 040755 : 0100644;
}
}  // namespace

std::uint16_t modeFor(const Member& m)
{
    return m.unixMode ? *m.unixMode : usualMode(m);
}

bool hasUsualMode(const Member& m)
{
    // True when no mode is stored, or when the stored one equals the default for the member's
    // kind.
    return modeFor(m) == usualMode(m);
}

}  // namespace headers

std::optional<StoredHeader> readHeader(ByteSource& in)
{
    std::uint8_t first = 0;
    // A 0 byte or end of input means there are no more members, so nothing is returned.
    if (in.read(&first, 1) == 0 || first == 0)
        return std::nullopt;

    // HeaderBytes pulls from `in`; the byte already read goes in front.
    struct Prefixed : ByteSource {
        ByteSource& rest;
        std::uint8_t byte;
        bool given = false;
        Prefixed(ByteSource& r, std::uint8_t b) : rest(r), byte(b) { }
        // The first read puts the held byte in front and asks `rest` for n-1 more. If `rest`
        // returns 0, the read still returns 1, and need() keeps reading.
        std::size_t read(std::uint8_t* buffer, std::size_t n) override
        {
            if (n == 0)
                return 0;
            if (!given) {
                given = true;
                buffer[0] = byte;
                return 1 + rest.read(buffer + 1, n - 1);
            }
            return rest.read(buffer, n);
        }
    } source(in, first);

    HeaderBytes h(source);
    h.need(headers::CommonSize);
    // A method id must start and end with '-', as in "-lh5-"; anything else is not a member
    // header.
    if (h.u8(headers::MethodAt) != '-' || h.u8(headers::MethodAt + headers::MethodLength - 1) != '-') {
        throw FormatError(Damage::Header, "not an LZH member header");
    }
    StoredHeader stored;
    Member& m = stored.member;
    m.headerLevel = h.u8(headers::LevelAt);
    switch (m.headerLevel) {
        case 0: headers::readLevel0(h, m); break;
        case 1: headers::readLevel1(h, m); break;
        case 2: headers::readLevel2(h, m); break;
        case 3: headers::readLevel3(h, m); break;
        default: throw FormatError(Damage::Header, "unknown header level " + std::to_string(m.headerLevel));
    }
    // The raw bytes, as loaded by the level reader, are kept with the parsed member.
    stored.bytes = h.bytes();
    return stored;
}

std::vector<std::uint8_t> writeHeader(const Member& m)
{
    switch (m.headerLevel) {
        case 0: return headers::writeLevel0(m);
        case 1: return headers::writeLevel1(m);
        case 2: return headers::writeLevel2(m);
        // Level 3 is readable but cannot be written.
        default: throw Error("cannot write header level " + std::to_string(m.headerLevel));
    }
}

}  // namespace unlha
