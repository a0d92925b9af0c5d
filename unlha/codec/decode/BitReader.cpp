/*
 * Feeds the packed stream to the bit buffer through a byte buffer of at most 64 KiB plus 8 bytes.
 * refillSlow runs only when fewer than 8 loaded bytes remain. checkNotOverrun compares the zero
 * padding bits supplied so far with the bits still unconsumed.
 */
#include "unlha/codec/decode/BitReader.h"

#include <algorithm>
#include <cstring>

#include "unlha/Error.h"

namespace unlha {

namespace {
constexpr std::size_t InputBuffer = 1 << 16;
}

BitReader::BitReader(ByteSource& source, std::uint64_t packedSize)
    : source_(source),
      unread_(packedSize),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(packedSize, InputBuffer)) + 8)
{
    next_ = end_ = buffer_.data();
}

void BitReader::refillSlow()
{
    checkNotOverrun();
    // Keep the few unloaded bytes, then top the buffer up from the source.
    std::size_t left = static_cast<std::size_t>(end_ - next_);
    std::memmove(buffer_.data(), next_, left);
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - left, unread_));
    std::size_t got = 0;
    while (got < want) {
        std::size_t n = source_.read(buffer_.data() + left + got, want - got);
        // A source that ends before packedSize bytes is reported as truncation, not padded.
        if (n == 0)
            throw FormatError(Damage::Truncated, "compressed data is truncated");
        got += n;
    }
    unread_ -= got;
    next_ = buffer_.data();
    end_ = buffer_.data() + left + got;
    // With eight bytes available, the fast path in refill() can fill bits_.
    if (end_ - next_ >= 8) {
        refill();
        return;
    }
    // Near the end, bytes are loaded one at a time. Past the end, each missing byte adds 8 padding
    // bits, so count_ still ends between 57 and 64.
    while (count_ <= 56) {
        if (next_ < end_) {
            bits_ |= static_cast<std::uint64_t>(*next_++) << (56 - count_);
        } else {
            paddingBits_ += 8;
        }
        count_ += 8;
    }
}

void BitReader::checkNotOverrun() const
{
    // Padding always sits at the low end of bits_. For example, 16 padding bits with count_ at 10
    // means 6 padding bits were consumed.
    if (paddingBits_ > static_cast<std::uint64_t>(count_)) {
        throw FormatError(Damage::Truncated, "compressed data is truncated");
    }
}

}  // namespace unlha
