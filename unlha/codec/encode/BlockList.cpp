/*
 * Keeps a stream part's codes end to end in one buffer and records each closed block as an offset
 * and count into it, for the stream writer.
 */
#include "unlha/codec/encode/BlockList.h"

namespace unlha::encode {

void BlockList::start(std::size_t maxCodes)
{
    codes_.clear();
    codes_.reserve(maxCodes);
    blocks_.clear();
    closedCodes_ = 0;
}

void BlockList::close(const BlockStats& stats, const Block& block)
{
    blocks_.push_back({closedCodes_, codes_.size() - closedCodes_, stats, block});
    closedCodes_ = codes_.size();
}

void BlockList::handTo(StreamWriter& writer)
{
    writer.add(codes_.data(), blocks_);
    codes_.clear();
    blocks_.clear();
    closedCodes_ = 0;
}

}  // namespace unlha::encode
