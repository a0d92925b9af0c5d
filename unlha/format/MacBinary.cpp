/*
 * Strips a MacBinary wrapper from a member's data as it streams through. write gathers the first
 * 128 bytes in head_, decide checks them against the member once through matches, and from then on
 * write forwards at most keep_ bytes and drops the rest. finish passes on a head that never
 * reached 128 bytes; without it, data shorter than a header would be lost.
 */
#include "unlha/format/MacBinary.h"

#include <algorithm>
#include <cstdlib>

#include "unlha/format/HeaderLevels.h"

namespace unlha {

namespace {

// The MacBinary header, by offset.
constexpr std::size_t VersionAt = 0x00;  // 0
constexpr std::size_t NameLengthAt = 0x01;
constexpr std::size_t NameAt = 0x02;
constexpr std::size_t NameField = 63;
constexpr std::size_t ZeroAt1 = 0x4A;  // then type, creator, flags and icon
constexpr std::size_t ZeroAt2 = 0x52;  // places before and between, not checked
constexpr std::size_t DataForkLengthAt = 0x53;
constexpr std::size_t ResourceForkLengthAt = 0x57;
constexpr std::size_t ModifiedAt = 0x5F;  // seconds since 1904-01-01, local time
constexpr std::size_t UnusedAt = 0x63;    // Get Info comment length and MacBinary II fields: zero

// Seconds from 1904-01-01 to 1970-01-01, which turn the Mac time into Unix seconds.
constexpr std::uint32_t MacEpochToUnix = 2082844800;
// The largest gap allowed between the Mac's local time and the member's time.
constexpr std::int64_t MostZoneOffset = 14 * 3600;
constexpr std::uint64_t Block = 128;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Rounds up to a multiple of 128: 1 gives 128, 128 stays 128, 0 stays 0.
std::uint64_t padded(std::uint64_t n)
{
    return (n + Block - 1) / Block * Block;
}

bool allZero(const std::uint8_t* p, std::size_t n)
{
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

bool matches(const std::uint8_t* h, const Member& m)
{
    if (h[VersionAt] != 0 || h[ZeroAt1] != 0 || h[ZeroAt2] != 0 ||
        !allZero(h + UnusedAt, MacBinaryFilter::HeaderSize - UnusedAt))
        return false;
    // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = m.path.substr(m.path.rfind('/') + 1);
    const std::size_t length = h[NameLengthAt];
    if (length > NameField || length != name.size() || !std::equal(name.begin(), name.end(), h + NameAt) ||
        !allZero(h + NameAt + length, NameField - length))
        return false;
    const std::uint64_t data = bigEndian32(h + DataForkLengthAt);
    const std::uint64_t resource = bigEndian32(h + ResourceForkLengthAt);
    // Two layouts are accepted: forks run together with only the end padded, or each fork padded.
    // With data 10 and resource 10 they give 256 and 384; with resource 0 they agree.
    if (m.originalSize != padded(Block + data + resource) && m.originalSize != Block + padded(data) + padded(resource))
        return false;
    const std::uint32_t modified = bigEndian32(h + ModifiedAt);
    // The first test keeps the unsigned subtraction from wrapping.
    return modified >= MacEpochToUnix &&
        std::llabs(std::int64_t{modified - MacEpochToUnix} - m.mtime) <= MostZoneOffset;
}

}  // namespace

bool MacBinaryFilter::mayApply(const Member& m)
{
    return m.os == headers::OsMacintosh && m.originalSize >= HeaderSize;
}

void MacBinaryFilter::write(const std::uint8_t* data, std::size_t n)
{
    if (!decided_) {
        const std::size_t take = std::min(n, HeaderSize - head_.size());
        head_.insert(head_.end(), data, data + take);
        data += take;
        n -= take;
        if (head_.size() < HeaderSize)
            return;
        decide();
    }
    // Past keep_, bytes are dropped: the padding and, on a match, the other fork.
    const std::size_t pass = static_cast<std::size_t>(std::min<std::uint64_t>(n, keep_));
    if (pass > 0)
        out_.write(data, pass);
    keep_ -= pass;
}

void MacBinaryFilter::decide()
{
    decided_ = true;
    if (matches(head_.data(), member_)) {
        const std::uint32_t data = bigEndian32(head_.data() + DataForkLengthAt);
        // With an empty data fork, the resource fork follows the header directly, since padded(0)
        // is 0.
        keep_ = data > 0 ? data : bigEndian32(head_.data() + ResourceForkLengthAt);
        return;
    }
    // Relies on originalSize being at least 128, which mayApply checks.
    keep_ = member_.originalSize - head_.size();
    out_.write(head_.data(), head_.size());
}

void MacBinaryFilter::finish()
{
    if (!decided_) {
        decided_ = true;
        out_.write(head_.data(), head_.size());
    }
}

}  // namespace unlha
