/*
 * Loads a part behind its history with a zeroed tail, then encodes it: the history is only
 * inserted into the match finder, and the part is searched and parsed stretch by stretch into the
 * block queue, which fills the block list.
 */
#include "unlha/codec/encode/PartCoder.h"

#include <algorithm>
#include <cstring>

namespace unlha::encode {
namespace {
constexpr int Tail = 8;
}  // namespace

std::uint8_t* PartCoder::load(int historyLength, int partLength)
{
    history_ = historyLength;
    end_ = historyLength + partLength;
    bytes_.resize(static_cast<std::size_t>(end_ + Tail));
    // Zeroed so the finder's 8-byte word compares near the end read defined bytes.
    std::memset(bytes_.data() + end_, 0, Tail);
    return bytes_.data();
}

void PartCoder::code(const lh::MethodFormat& format)
{
    const std::uint8_t* data = bytes_.data();
    finder_.reset(format.maxDistance());
    // A stream cut short may have left blocks behind.
    blocks_.start(static_cast<std::size_t>(end_ - history_));
    queue_.start(format, blocks_);
    for (int pos = 0; pos < history_; ++pos)
        if (end_ - pos >= lh::MinMatch)
            finder_.insert(data, pos, std::min(lh::MaxMatch, end_ - pos));
    for (int pos = history_; pos < end_;) {
        const int length = std::min(StretchBytes, end_ - pos);
        findStretch(finder_, data, pos, length, end_, NiceLength, stretch_);
        coder_.code(stretch_);
        pos += length;
    }
    queue_.finish();
}

}  // namespace unlha::encode
