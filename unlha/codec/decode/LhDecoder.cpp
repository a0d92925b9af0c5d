#include <algorithm>
#include <cstring>
#include <memory>

#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/codec/LhFormat.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/BlockHeader.h"

namespace unlha {

namespace {

// Output goes into one linear buffer: the history of the largest window,
// then room for a large chunk of new bytes (a small member gets a buffer of
// its size). When the chunk is full it is handed to the sink and the history
// moved down, so matches never wrap around and the sink sees few, large writes.
constexpr std::size_t History = lh::MaxWindowSize;
constexpr std::size_t Chunk = std::size_t{1} << 20;
constexpr std::size_t LongestMatch = lh::MaxMatch;
constexpr std::size_t Slack = LongestMatch + 16;  // one longest match plus copy overrun

const lh::MethodFormat& compressedFormatOf(Method method)
{
    const lh::MethodFormat& format = lh::formatOf(method);
    if (format.stream != lh::Stream::Blocks)
        throw FormatError(Damage::Method, "not a block-coded method");
    return format;
}

// Copies a match of `length` bytes from `distance` back; may write up to 16
// bytes past the end when the source is far enough back to allow it.
inline void copyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length)
{
    const std::uint8_t* src = dst - distance;
    if (distance >= 16) {
        std::uint8_t* end = dst + length;
        do {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        } while (dst < end);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else {
        for (std::size_t i = 0; i < length; ++i)
            dst[i] = src[i];
    }
}

class Decoder {
public:
    Decoder(const lh::MethodFormat& format, ByteSource& packed, std::uint64_t packedSize, ByteSink& out,
        std::uint64_t originalSize)
        : format_(format),
          in_(packed, packedSize),
          out_(out),
          remaining_(originalSize),
          limit_(static_cast<std::size_t>(std::min<std::uint64_t>(originalSize, History + Chunk))),
          buffer_(new std::uint8_t[limit_ + Slack]),
          block_(std::make_unique<BlockHeader>())
    {
    }

    void run()
    {
        std::size_t pos = 0;
        while (remaining_ > 0) {
            std::size_t room = limit_ - pos;
            std::size_t goal = static_cast<std::size_t>(std::min<std::uint64_t>(room, remaining_));
            std::size_t last = static_cast<std::size_t>(std::min<std::uint64_t>(room + Slack, remaining_));
            std::size_t made = fill(pos, pos + goal, pos + last);
            out_.write(buffer_.get() + pos, made);
            remaining_ -= made;
            pos += made;
            if (pos >= limit_ && remaining_ > 0) {
                std::memmove(buffer_.get(), buffer_.get() + pos - History, History);
                pos = History;
            }
        }
        in_.checkNotOverrun();
    }

private:
    // Decodes codes into buffer_ from `pos` until at least `end`. A match may
    // run past `end` into the slack, but is cut at `last`, the member's end
    // when it lies that close. Returns the number of bytes made.
    std::size_t fill(std::size_t pos, std::size_t end, std::size_t last)
    {
        std::uint8_t* const base = buffer_.get();
        std::uint8_t* p = base + pos;
        std::uint8_t* const stop = base + end;
        std::uint8_t* const limit = base + last;
        const HuffmanTable& codes = block_->codes;
        const HuffmanTable& positions = block_->positions;
        while (p < stop) {
            if (blockLeft_ == 0) {
                readBlockHeader(in_, format_, *block_);
                blockLeft_ = block_->codeCount;
            }
            // Codes that cannot reach `stop` even if all are longest matches
            // need neither that test nor the block's count, one by one.
            std::uint32_t run =
                std::clamp<std::uint32_t>(static_cast<std::uint32_t>((stop - p) / LongestMatch), 1, blockLeft_);
            blockLeft_ -= run;
            for (; run > 0; --run) {
                in_.refill();
                int c = codes.decode(in_);
                if (c < lh::FirstLengthSymbol) {
                    *p++ = static_cast<std::uint8_t>(c);
                    continue;
                }
                std::size_t length = static_cast<std::size_t>(lh::matchLength(c));
                int slot = positions.decode(in_);
                std::size_t distance = static_cast<std::size_t>(slot);
                if (int extra = lh::positionExtraBits(slot); extra > 0) {
                    distance = (std::size_t{1} << extra) + in_.peek(extra);
                    in_.consume(extra);
                }
                ++distance;
                if (distance > static_cast<std::size_t>(p - base)) {
                    throw FormatError(Damage::Data, "match reaches before the start of the data");
                }
                length = std::min(length, static_cast<std::size_t>(limit - p));
                copyMatch(p, distance, length);
                p += length;
            }
        }
        return static_cast<std::size_t>(p - (base + pos));
    }

    const lh::MethodFormat& format_;
    BitReader in_;
    ByteSink& out_;
    std::uint64_t remaining_;
    std::size_t limit_;  // history plus chunk, or the whole member when smaller
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::unique_ptr<BlockHeader> block_;
    std::uint32_t blockLeft_ = 0;
};

}  // namespace

void decodeLh(Method method, ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
{
    Decoder(compressedFormatOf(method), packed, packedSize, out, originalSize).run();
}

}  // namespace unlha
