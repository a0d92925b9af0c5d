/*
 * Decides unit by unit whether a unit's codes join the open block or start a new one, comparing
 * exact bit sizes of tables built once and carried along, and closes blocks into the block list as
 * it goes.
 */
#include "unlha/codec/encode/BlockQueue.h"

#include <algorithm>
#include <utility>

namespace unlha::encode {
namespace {
// Leaves room below the block code limit for a folded-in tail unit.
constexpr std::uint32_t MaxJoinedCodes = lh::MaxBlockCodes - BlockQueue::MaxUnitCodes;
}  // namespace

void BlockQueue::start(const lh::MethodFormat& format, BlockList& blocks)
{
    format_ = format;
    blocks_ = &blocks;
    open_.stats = {};
    open_.block.reset();
}

BlockQueue::UnitCost BlockQueue::cost(const BlockStats& stats, const Block* joined) const
{
    UnitCost cost{Block(format_, stats), std::nullopt};
    if (open_.stats.codes > 0 && open_.stats.codes + stats.codes <= MaxJoinedCodes) {
        if (joined) {
            // A joined block the caller already built is reused rather than built again.
            cost.joined = *joined;
        } else {
            BlockStats both = open_.stats;
            both.add(stats);
            cost.joined.emplace(format_, both);
        }
    }
    return cost;
}

std::uint64_t BlockQueue::addedBits(const UnitCost& cost) const
{
    const std::uint64_t alone = cost.alone.bitSize();
    if (!cost.joined)
        return alone;
    // Joining adds only the open block's growth, its joined size less its present size; the
    // cheaper of that and a block of its own is what the unit adds.
    return std::min(alone, cost.joined->bitSize() - open_.block->bitSize());
}

void BlockQueue::addUnit(const std::vector<Code>& codes, const BlockStats& stats, UnitCost cost)
{
    if (open_.stats.codes > 0) {
        // On a tie the unit joins, giving one block fewer.
        if (cost.joined && cost.joined->bitSize() <= open_.block->bitSize() + cost.alone.bitSize()) {
            blocks_->append(codes);
            open_.stats.add(stats);
            open_.block = std::move(cost.joined);
            return;
        }
        // The open block is closed before the unit's codes are appended, so those codes start the
        // new block.
        blocks_->close(open_.stats, *open_.block);
    }
    blocks_->append(codes);
    open_.stats = stats;
    open_.block = std::move(cost.alone);
}

void BlockQueue::finish()
{
    if (open_.stats.codes > 0)
        blocks_->close(open_.stats, *open_.block);
    open_.stats = {};
    open_.block.reset();
}

}  // namespace unlha::encode
