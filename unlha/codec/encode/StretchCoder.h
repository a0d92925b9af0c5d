#pragma once
#include <vector>

#include "unlha/codec/encode/BlockQueue.h"
#include "unlha/codec/encode/OptimalParser.h"
#include "unlha/codec/encode/Stretch.h"

namespace unlha::encode {

// How hard the encoder looks: the tree search and the parser's limits.
constexpr int StretchBytes = static_cast<int>(BlockQueue::MaxUnitCodes);  // one byte gives at most one code
constexpr int NiceLength = 160;
constexpr int TreeDepth = 48;
constexpr int TreeCutoff = 64;

// Parses one stretch at a time and hands its codes to the blocks.
class StretchCoder {
public:
    explicit StretchCoder(BlockQueue& blocks) : blocks_(blocks) { }

    void code(const Stretch& stretch);

private:
    BlockQueue& blocks_;
    OptimalParser parser_;
    std::vector<Code> codes_;
    std::vector<Code> joinedCodes_;
};

}  // namespace unlha::encode
