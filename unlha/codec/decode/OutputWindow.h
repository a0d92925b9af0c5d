#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "unlha/io/Stream.h"

namespace unlha {

// Output of the decoders of the older methods: a linear buffer holding the
// window (its history, at first the method's initial contents), then room
// for a chunk of new bytes. A full chunk goes to the sink and the window
// moves down, so that copies never wrap around. Bytes past the member's
// end are never made: a copy that would run past it is cut.
//
// A decoder loops while more() and writes one literal or one copy of at
// most MaxCopy bytes each time round.
class OutputWindow {
public:
    static constexpr std::size_t MaxCopy = 288;

    // `initial` holds `window` bytes, the oldest first.
    OutputWindow(ByteSink& out, std::uint64_t size, std::size_t window, const std::uint8_t* initial)
        : out_(out),
          window_(window),
          remaining_(size),
          chunk_(static_cast<std::size_t>(std::min<std::uint64_t>(size, Chunk))),
          buffer_(new std::uint8_t[window + chunk_ + MaxCopy])
    {
        std::memcpy(buffer_.get(), initial, window);
        start_ = next_ = buffer_.get() + window;
        plan();
    }

    // Whether bytes remain to be made; hands a full chunk to the sink first.
    bool more()
    {
        if (next_ < stop_)
            return true;
        return flush();
    }

    void literal(std::uint8_t b) { *next_++ = b; }

    // Copies `length` bytes (at most MaxCopy) from `distance` back
    // (1..window), byte by byte, so that a copy may overlap what it makes.
    void copy(std::size_t distance, std::size_t length)
    {
        length = std::min(length, static_cast<std::size_t>(cut_ - next_));
        const std::uint8_t* from = next_ - distance;
        if (distance >= length) {
            std::memcpy(next_, from, length);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                next_[i] = from[i];
        }
        next_ += length;
    }

    // Bytes made so far.
    std::uint64_t made() const { return done_ + static_cast<std::uint64_t>(next_ - start_); }

private:
    static constexpr std::size_t Chunk = std::size_t{1} << 18;

    // Sets where this chunk stops and where a copy must be cut.
    void plan()
    {
        stop_ = start_ + static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, remaining_));
        cut_ = start_ + static_cast<std::size_t>(std::min<std::uint64_t>(chunk_ + MaxCopy, remaining_));
    }

    bool flush()
    {
        const std::size_t length = static_cast<std::size_t>(next_ - start_);
        if (length > 0)
            out_.write(start_, length);
        remaining_ -= length;
        done_ += length;
        if (remaining_ == 0)
            return false;
        std::memmove(buffer_.get(), next_ - window_, window_);
        next_ = start_;
        plan();
        return true;
    }

    ByteSink& out_;
    const std::size_t window_;
    std::uint64_t remaining_;  // not yet handed to the sink
    std::uint64_t done_ = 0;   // handed to the sink
    const std::size_t chunk_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint8_t* start_ = nullptr;  // first byte of the chunk
    std::uint8_t* next_ = nullptr;
    std::uint8_t* stop_ = nullptr;  // more() is false from here
    std::uint8_t* cut_ = nullptr;   // no byte is made from here
};

}  // namespace unlha
