#include "unlha/codec/encode/StreamWriter.h"

#include <utility>

namespace unlha::encode {
namespace {
constexpr std::uint64_t MinFinalBlockBits = 64;
constexpr std::uint64_t MinStreamBytes = 8;
}  // namespace

void StreamWriter::start(const lh::MethodFormat& format, ByteSink& sink, std::uint64_t giveUpAt)
{
    format_ = format;
    out_.start(sink);
    giveUpAt_ = giveUpAt;
    previous_.clear();
    last_.clear();
}

void StreamWriter::write(PendingBlock& block)
{
    if (block.stats.codes == 0)
        return;
    if (!block.block)
        block.block.emplace(format_, block.stats);
    block.block->write(out_, block.codes.data());
    block.clear();
}

void StreamWriter::add(const Code* codes, const std::vector<ClosedBlock>& blocks)
{
    const std::size_t held = blocks.size() < 2 ? blocks.size() : 2;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const ClosedBlock& b = blocks[i];
        if (i + held < blocks.size()) {
            write(previous_);
            write(last_);
            b.block.write(out_, codes + b.first);
            continue;
        }
        write(previous_);
        std::swap(previous_, last_);
        last_.codes.assign(codes + b.first, codes + b.first + b.count);
        last_.stats = b.stats;
        last_.block = b.block;
    }
}

std::optional<std::uint64_t> StreamWriter::finish()
{
    const bool fold = previous_.stats.codes > 0 && last_.stats.codes > 0 &&
        last_.block->bitSize() < MinFinalBlockBits && previous_.stats.codes + last_.stats.codes <= lh::MaxBlockCodes;
    if (fold) {
        previous_.codes.insert(previous_.codes.end(), last_.codes.begin(), last_.codes.end());
        previous_.stats.add(last_.stats);
        previous_.block.reset();
        last_.clear();
    }
    // The last block is still too short when its codes take no bits (in a
    // long run of one byte every code is the same match) and it had no block
    // with bits to go into. Its last code then ends the stream in a block of
    // its own, spelled out. A stream of that block alone is under 8 bytes,
    // and the input better stored.
    PendingBlock& tail = last_.stats.codes > 0 ? last_ : previous_;
    const bool alone = out_.byteCount() == 0 && (&tail == &previous_ || previous_.stats.codes == 0);
    std::optional<Block> ending;
    Code endingCode{};
    if (tail.stats.codes > 0 && !alone) {
        if (!tail.block)
            tail.block.emplace(format_, tail.stats);
        if (tail.block->bitSize() < MinFinalBlockBits) {
            endingCode = tail.codes.back();
            tail.codes.pop_back();
            tail.stats = {};
            for (const Code& c : tail.codes)
                tail.stats.add(c);
            tail.block.reset();
            ending = Block::spelledOut(format_, endingCode);
        }
    }
    write(previous_);
    write(last_);
    if (ending)
        ending->write(out_, &endingCode);
    out_.padToByte();
    const std::uint64_t length = out_.byteCount();
    if (length >= giveUpAt_ || length < MinStreamBytes)
        return std::nullopt;
    out_.flush();
    return length;
}

}  // namespace unlha::encode
