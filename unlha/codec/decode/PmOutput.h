#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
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
        std::array<std::uint8_t, 256> order{};
        std::uint8_t* p = order.data();
        for (auto [first, last] : {std::pair{0x20, 0x7f}, {0x00, 0x1f}, {0xa0, 0xdf}, {0x80, 0x9f}, {0xe0, 0xff}}) {
            for (int b = first; b <= last; ++b)
                *p++ = static_cast<std::uint8_t>(b);
        }
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint8_t b = order[i];
            const std::uint8_t after = order[(i + 1) % 256];
            older_[b] = after;
            newer_[after] = b;
        }
        front_ = order[0];
    }

    // The byte of `rank`, moved to the front. The list is a ring, so a rank
    // in the back half is nearer going round the other way.
    std::uint8_t take(int rank)
    {
        std::uint8_t b = front_;
        if (rank < 128) {
            for (int i = 0; i < rank; ++i)
                b = older_[b];
        } else {
            for (int i = rank; i < 256; ++i)
                b = newer_[b];
        }
        use(b);
        return b;
    }

    void use(std::uint8_t b)
    {
        if (b == front_)
            return;
        older_[newer_[b]] = older_[b];
        newer_[older_[b]] = newer_[b];
        const std::uint8_t oldest = newer_[front_];
        older_[b] = front_;
        newer_[b] = oldest;
        older_[oldest] = b;
        newer_[front_] = b;
        front_ = b;
    }

private:
    // Each byte's neighbours: the one used just before it and just after;
    // the oldest and the newest are neighbours too.
    std::array<std::uint8_t, 256> older_{};
    std::array<std::uint8_t, 256> newer_{};
    std::uint8_t front_ = 0;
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

    void literal(int rank)
    {
        if (left_ > 0)
            emit(recent_.take(rank));
    }

    // `distance` is 1..window. The bytes go through locals: stores of bytes
    // could otherwise change the members, as far as the compiler knows.
    void copy(std::size_t distance, std::size_t length)
    {
        length = static_cast<std::size_t>(std::min<std::uint64_t>(length, left_));
        while (length > 0) {
            const std::size_t n = std::min(length, static_cast<std::size_t>(end_ - next_));
            std::uint8_t* const to = next_;
            const std::uint8_t* const from = to - distance;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t b = from[i];
                to[i] = b;
                recent_.use(b);
            }
            advance(n);
            length -= n;
        }
    }

    // Hands the bytes not yet written to the sink.
    void finish()
    {
        sink_.write(start_, static_cast<std::size_t>(next_ - start_));
        start_ = next_;
    }

private:
    static constexpr std::uint64_t Chunk = std::uint64_t{1} << 18;

    void emit(std::uint8_t b)
    {
        *next_ = b;
        advance(1);
    }

    void advance(std::size_t n)
    {
        next_ += n;
        left_ -= n;
        made_ += n;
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
