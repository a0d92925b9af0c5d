#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unlha/codec/encode/Block.h"
#include "unlha/codec/encode/BlockStats.h"
#include "unlha/codec/encode/HugePageAllocator.h"
#include "unlha/codec/encode/StreamWriter.h"

namespace unlha::encode {

// The blocks of one part of a stream, kept in order until the stream writer
// takes them. Their codes lie end to end in one buffer, so the memory kept
// is that of the codes, not of the largest block times the count; the open
// block's codes are already in place at its end.
class BlockList {
public:
    // Empties the list for a part that gives at most maxCodes codes; the
    // buffer is made that large at once, so that it is not copied as it
    // grows.
    void start(std::size_t maxCodes);
    // Adds codes to the open block.
    void append(const std::vector<Code>& codes) { codes_.insert(codes_.end(), codes.begin(), codes.end()); }
    // Closes the open block: the codes appended since the last one closed.
    void close(const BlockStats& stats, const Block& block);
    // Hands the closed blocks to `writer` in order and empties the list.
    void handTo(StreamWriter& writer);

private:
    std::vector<Code, HugePageAllocator<Code>> codes_;
    std::vector<StreamWriter::ClosedBlock> blocks_;
    std::size_t closedCodes_ = 0;
};

}  // namespace unlha::encode
