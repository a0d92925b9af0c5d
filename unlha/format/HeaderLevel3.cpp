#include "unlha/Error.h"
#include "unlha/format/HeaderLevels.h"

namespace unlha::headers {

// Level 3 (read only; written by LHA for OS/2)
//
//  offset  size  field
//  0       2     width of the extended header size fields, always 4
//  2       5     method id
//  7       4     packed size
//  11      4     original size
//  15      4     modification time, Unix seconds UTC
//  19      1     0x20
//  20      1     header level 3
//  21      2     CRC-16 of the original data
//  23      1     OS id
//  24      4     total header length
//  28      4     size of the first extended header
//  32      ...   extended headers: type(1) body size of next(4)
//  total         data
namespace {
constexpr std::size_t SizeWidthAt = 0;
constexpr std::uint16_t SizeWidth = 4;
constexpr std::size_t TotalSizeAt = 24;
constexpr std::size_t FirstExtendedSizeAt = 28;
constexpr std::size_t BaseSize = 32;
}  // namespace

void readLevel3(HeaderBytes& h, Member& m)
{
    if (h.u16(SizeWidthAt) != SizeWidth)
        throw FormatError(Damage::Header, "level-3 header with a size width other than 4");
    h.need(BaseSize);
    std::uint32_t total = h.u32(TotalSizeAt);
    if (total < BaseSize)
        throw FormatError(Damage::Header, "level-3 header too short");
    if (total > HeaderBytes::MaxHeader)
        throw FormatError(Damage::Header, "header is too large");
    h.need(total);
    readLevel2Or3(h, m, BaseSize, h.u32(FirstExtendedSizeAt), SizeWidth, total);
}

}  // namespace unlha::headers
