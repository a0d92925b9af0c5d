/*
 * A header buffer that fills on demand and checks every access. need() grows it by reading from
 * the source until the requested length is present. The readers decode little-endian integers and
 * byte strings from it and throw FormatError for any position outside the bytes loaded so far.
 */
#include "unlha/format/HeaderBytes.h"

#include "unlha/Error.h"

namespace unlha {

void HeaderBytes::need(std::size_t total)
{
    if (total <= bytes_.size())
        return;
    if (total > MaxHeader)
        throw FormatError(Damage::Header, "header is too large");
    std::size_t have = bytes_.size();
    // The buffer is grown first and then filled in a loop, because a read may return fewer bytes
    // than asked for. A read of 0 means the archive ended inside the header.
    bytes_.resize(total);
    while (have < total) {
        std::size_t n = in_.read(bytes_.data() + have, total - have);
        if (n == 0)
            throw FormatError(Damage::Truncated, "archive ends inside a header");
        have += n;
    }
}

std::uint8_t HeaderBytes::u8(std::size_t at) const
{
    if (at >= bytes_.size())
        throw FormatError(Damage::Header, "header field out of range");
    return bytes_[at];
}

std::uint16_t HeaderBytes::u16(std::size_t at) const
{
    // Little-endian: the bytes 0x34 0x12 give 0x1234, and each byte passes u8's range check.
    return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8);
}

std::uint32_t HeaderBytes::u32(std::size_t at) const
{
    return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
}

std::uint64_t HeaderBytes::u64(std::size_t at) const
{
    return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32;
}

std::string HeaderBytes::text(std::size_t at, std::size_t n) const
{
    // This form never computes at + n, so a huge `n` cannot wrap around and pass the check.
    if (at > bytes_.size() || n > bytes_.size() - at)
        throw FormatError(Damage::Header, "header field out of range");
    return std::string(
        bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.begin() + static_cast<std::ptrdiff_t>(at + n));
}

}  // namespace unlha
