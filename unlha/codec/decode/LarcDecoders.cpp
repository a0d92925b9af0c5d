// -lzs- and -lz5- (LArc, and LHarc 1.x for -lz5-): LZSS over a ring whose
// matches name an absolute ring position, not a distance. The ring starts
// filled, and writing starts a little before its end. A position p read
// when the next byte goes to ring slot r lies (r - p - 1) mod size + 1
// bytes back (a whole ring when p = r).
#include <array>
#include <cstdint>

#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/OlderMethods.h"
#include "unlha/codec/decode/OutputWindow.h"
#include "unlha/codec/decode/Spaces.h"

namespace unlha {

namespace {

struct Ring {
    std::size_t size;
    std::size_t firstSlot;  // where the first byte goes

    std::size_t distanceTo(std::size_t position, std::uint64_t made) const
    {
        const std::size_t slot = static_cast<std::size_t>((firstSlot + made) & (size - 1));
        return ((slot - position - 1) & (size - 1)) + 1;
    }
};

// -lzs-: a 2 KiB ring of spaces, writing from 17 bytes before its end.
// A 1 bit, then a literal byte; or a 0 bit, an 11-bit position and a 4-bit
// length - 2.
constexpr Ring LzsRing{2048, 2048 - 17};
constexpr int LzsPositionBits = 11;
constexpr int LzsLengthBits = 4;
constexpr int LzsMinMatch = 2;

// -lz5-: a 4 KiB ring, writing from 18 bytes before its end. A flag byte
// tells, from its lowest bit up, whether each of the next eight items is a
// literal byte (1) or two bytes b0 b1 (0): position b0 plus the upper half
// of b1 times 16, length the lower half of b1 plus 3.
constexpr Ring Lz5Ring{4096, 4096 - 18};
constexpr int Lz5MinMatch = 3;

// The ring -lz5- starts with: every byte value 13 times over, the values
// rising, the values falling, 128 zeros, 110 spaces, then 18 zeros (as
// LArc has them; some later archivers put spaces there).
std::array<std::uint8_t, 4096> lz5Ring()
{
    std::array<std::uint8_t, 4096> ring{};
    std::size_t i = 0;
    for (int value = 0; value < 256; ++value) {
        for (int n = 0; n < 13; ++n)
            ring[i++] = static_cast<std::uint8_t>(value);
    }
    for (int value = 0; value < 256; ++value)
        ring[i++] = static_cast<std::uint8_t>(value);
    for (int value = 255; value >= 0; --value)
        ring[i++] = static_cast<std::uint8_t>(value);
    i += 128;
    for (int n = 0; n < 110; ++n)
        ring[i++] = ' ';
    return ring;
}

// The window as OutputWindow takes it: the oldest byte is the one in the
// slot the first byte will overwrite.
std::array<std::uint8_t, 4096> lz5Window()
{
    const std::array<std::uint8_t, 4096> ring = lz5Ring();
    std::array<std::uint8_t, 4096> window{};
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = ring[(Lz5Ring.firstSlot + i) % Lz5Ring.size];
    return window;
}

}  // namespace

void decodeLzs(ByteSource& packed, std::uint64_t packedSize, ByteSink& sink, std::uint64_t originalSize)
{
    BitReader in(packed, packedSize);
    OutputWindow out(sink, originalSize, LzsRing.size, Spaces.data());
    while (out.more()) {
        in.refill();
        if (in.get(1) == 1) {
            out.literal(static_cast<std::uint8_t>(in.get(8)));
            continue;
        }
        const std::size_t position = in.get(LzsPositionBits);
        const std::size_t length = in.get(LzsLengthBits) + LzsMinMatch;
        out.copy(LzsRing.distanceTo(position, out.made()), length);
    }
    in.checkNotOverrun();
}

void decodeLz5(ByteSource& packed, std::uint64_t packedSize, ByteSink& sink, std::uint64_t originalSize)
{
    static const std::array<std::uint8_t, 4096> Initial = lz5Window();
    BitReader in(packed, packedSize);
    OutputWindow out(sink, originalSize, Lz5Ring.size, Initial.data());
    std::uint32_t flags = 1;  // the bits left, above a marker bit
    while (out.more()) {
        in.refill();
        if (flags == 1)
            flags = in.get(8) | 0x100;
        const bool literal = flags & 1;
        flags >>= 1;
        if (literal) {
            out.literal(static_cast<std::uint8_t>(in.get(8)));
            continue;
        }
        const std::uint32_t b0 = in.get(8);
        const std::uint32_t b1 = in.get(8);
        const std::size_t position = b0 | ((b1 & 0xF0) << 4);
        out.copy(Lz5Ring.distanceTo(position, out.made()), (b1 & 0x0F) + Lz5MinMatch);
    }
    in.checkNotOverrun();
}

}  // namespace unlha
