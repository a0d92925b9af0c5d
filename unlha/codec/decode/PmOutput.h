#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "unlha/io/Stream.h"

namespace unlha::pm {

// PMarc's streams code a literal as its rank in a list of the 256 byte
// values ordered by last use: every byte made, literal or copied, moves to
// the front. Before the first byte the list holds printable ASCII, then the
// control characters, then 0xa0..0xdf, 0x80..0x9f and 0xe0..0xff, each run
// in ascending order.
class RecentBytes {
public:
    RecentBytes()
    {
        std::uint8_t* p = order_.data();
        for (auto [first, last] : {std::pair{0x20, 0x7f}, {0x00, 0x1f}, {0xa0, 0xdf}, {0x80, 0x9f}, {0xe0, 0xff}}) {
            for (int b = first; b <= last; ++b)
                *p++ = static_cast<std::uint8_t>(b);
        }
    }

    std::uint8_t at(int rank) const { return order_[static_cast<std::size_t>(rank)]; }

    void use(std::uint8_t b)
    {
        if (order_[0] == b)
            return;
        auto* at = static_cast<std::uint8_t*>(std::memchr(order_.data(), b, order_.size()));
        std::memmove(order_.data() + 1, order_.data(), static_cast<std::size_t>(at - order_.data()));
        order_[0] = b;
    }

private:
    std::array<std::uint8_t, 256> order_{};
};

// The bytes a PMarc decoder makes: the history copies read from, the list of
// recent bytes, and the sink, which gets large writes and never more than
// the member's size. A copy or literal past that size is dropped: the last
// command of a stream may run beyond the end.
class PmOutput {
public:
    // `window`: the farthest back a copy reaches; `before`: what the history
    // holds before the first byte (a copy may reach there in -pm2-).
    PmOutput(ByteSink& sink, std::uint64_t size, std::size_t window, std::uint8_t before)
        : sink_(sink),
          window_(window),
          left_(size),
          buffer_(window + static_cast<std::size_t>(std::min<std::uint64_t>(size, Chunk)) + 1, before),
          start_(buffer_.data() + window),
          next_(start_),
          end_(buffer_.data() + buffer_.size())
    {
    }

    bool done() const { return left_ == 0; }
    std::uint64_t made() const { return made_; }

    void literal(int rank) { put(recent_.at(rank)); }

    // `distance` is 1..window.
    void copy(std::size_t distance, std::size_t length)
    {
        length = static_cast<std::size_t>(std::min<std::uint64_t>(length, left_));
        for (std::size_t i = 0; i < length; ++i)
            put(next_[-static_cast<std::ptrdiff_t>(distance)]);
    }

    // Hands the bytes not yet written to the sink.
    void finish()
    {
        sink_.write(start_, static_cast<std::size_t>(next_ - start_));
        start_ = next_;
    }

private:
    static constexpr std::uint64_t Chunk = std::uint64_t{1} << 18;

    void put(std::uint8_t b)
    {
        if (left_ == 0)
            return;
        *next_++ = b;
        recent_.use(b);
        --left_;
        ++made_;
        if (next_ == end_)
            makeRoom();
    }

    // Writes what was made and moves the last window's bytes to the front.
    void makeRoom()
    {
        finish();
        std::memmove(buffer_.data(), next_ - window_, window_);
        next_ = start_ = buffer_.data() + window_;
    }

    ByteSink& sink_;
    std::size_t window_;
    std::uint64_t left_;
    std::uint64_t made_ = 0;
    RecentBytes recent_;
    std::vector<std::uint8_t> buffer_;
    std::uint8_t* start_;  // first byte not yet written to the sink
    std::uint8_t* next_;
    std::uint8_t* end_;
};

}  // namespace unlha::pm
