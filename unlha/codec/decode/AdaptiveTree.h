#pragma once
#include <cstdint>

#include "unlha/codec/decode/BitReader.h"

namespace unlha {

// The adaptive Huffman tree of LHarc 1.x (-lh1-, and -lh2-'s two trees).
// Encoder and decoder start from the same tree and count every symbol the
// same way, so the codes follow the symbols' running frequencies.
//
// Nodes sit in one array, the root at index 0, frequencies never rising
// with the index. An inner node at i names its children by one index c:
// bit 0 leads to c, bit 1 to c - 1. Counting a symbol raises the frequency
// of its leaf and of every node above it; before each rise the node trades
// places with the first node of its frequency, which keeps the order. The
// nodes of one frequency form a run (a "block") whose first node is known,
// so that trade costs no search. When the counts grow too large, every
// leaf's count is halved and the tree built anew.
class AdaptiveTree {
public:
    static constexpr int MaxSymbols = 314;

    // A tree of `symbols` leaves of frequency 1, shaped as LHarc starts it.
    static AdaptiveTree withLeaves(int symbols);
    // A tree of symbol 0 alone (at first decoded from no bits) that grows a
    // leaf at a time with add(): -lh2-'s position tree.
    static AdaptiveTree growing();

    // Decodes one symbol, a bit per level, and counts it.
    int decode(BitReader& in)
    {
        in.refill();
        std::uint64_t bits = in.window();
        int depth = 0;
        int c = child_[0];
        while (c > 0) {
            if (++depth > MaxDepth)
                treeTooDeep();
            c = child_[c - static_cast<int>(bits >> 63)];
            bits <<= 1;
        }
        in.consume(depth);
        int symbol = ~c;
        count(symbol);
        return symbol;
    }

    // Adds a leaf for `symbol` below the last leaf and counts it once.
    void add(int symbol);

private:
    static constexpr int MaxNodes = 2 * MaxSymbols - 1;
    // Counts are halved before the root's reaches this.
    static constexpr std::uint32_t CountLimit = 0x8000;
    // Above any count: the root of a growing tree, which is never counted.
    static constexpr std::uint32_t RootOfGrowing = 0xFFFF;
    // Counts stay below CountLimit, and a leaf at depth d needs a count of
    // at least the (d+1)th Fibonacci number at the root: a deeper walk is
    // damage. 48 levels fit the 56 bits one refill gives.
    static constexpr int MaxDepth = 48;
    static constexpr std::int16_t NoBlock = -1;

    [[noreturn]] static void treeTooDeep();

    void count(int symbol);
    // Raises the count of the node at `node` after trading it to the front
    // of its block; returns the parent of where it ended.
    int raise(int node);
    void rebuild();
    void formBlocks();
    std::int16_t newBlock(int leader);
    void freeBlock(std::int16_t block) { freeBlocks_[freeCount_++] = block; }

    bool growing_ = false;
    int nodes_ = 0;            // nodes in use: 0 .. nodes_-1
    std::uint32_t total_ = 0;  // symbols counted since the last rebuild (growing tree)
    std::int16_t child_[MaxNodes] = {};
    std::int16_t parent_[MaxNodes] = {};
    std::uint32_t freq_[MaxNodes] = {};
    std::int16_t block_[MaxNodes + 1] = {};  // one past the end: NoBlock
    std::int16_t leaf_[MaxSymbols] = {};     // node of each symbol
    std::int16_t leader_[MaxNodes] = {};     // first node of each block
    std::int16_t freeBlocks_[MaxNodes] = {};
    int freeCount_ = 0;
};

}  // namespace unlha
