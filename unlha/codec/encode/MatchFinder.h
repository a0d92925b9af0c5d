#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "unlha/codec/encode/Code.h"

namespace unlha::encode {

// Small, since a stretch holds one or two per byte of input.
struct Match {
    std::uint16_t length;
    std::uint16_t distance;
};

// Binary search trees of earlier positions, one per 3-byte hash, ordered by
// the bytes that follow each position (as in LZMA's "bt" match finders).
// Searching a position also inserts it as the new root, so a walk down the
// tree meets the nearest positions with the longest common prefixes first.
// Positions are offsets into one buffer of input.
class MatchFinder {
public:
    static constexpr int MaxMatches = 24;

    // A search stops at the first match of cutoffLength bytes; the match
    // found is still reported in full.
    MatchFinder(int maxDepth, int cutoffLength);

    // Empties the trees for a new input, whose matches reach back at most
    // maxDistance bytes.
    void reset(int maxDistance);

    // Inserts pos and writes to out (room for MaxMatches) the earlier matches
    // at pos, each longer than the one before and the nearest found for its
    // length, of up to reportLimit bytes; returns how many. treeLimit (at
    // least reportLimit) is how many bytes at pos may be compared: the whole
    // lookahead, so that the tree stays ordered.
    int findAndInsert(const std::uint8_t* data, int pos, int treeLimit, int reportLimit, Match* out);
    // Inserts pos without reporting matches.
    void insert(const std::uint8_t* data, int pos, int treeLimit);

    // Starts loading what a search at pos will read first; pos + 2 bytes
    // must be loaded.
    void prefetch(const std::uint8_t* data, int pos) const { __builtin_prefetch(&head_[hash(data + pos)]); }

private:
    static constexpr int HashBits = 16;
    // Positions further back than any window are never visited, so the
    // tree's slots can be reused modulo the largest window.
    static constexpr int Cycle = lh::MaxWindowSize;
    static_assert(std::has_single_bit(static_cast<unsigned>(Cycle)));

    template <bool Report> int walk(const std::uint8_t* data, int pos, int treeLimit, int reportLimit, Match* out);

    static std::uint32_t hash(const std::uint8_t* p)
    {
        const std::uint32_t v = p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
        return (v * 0x9E3779B1u) >> (32 - HashBits);
    }

    int maxDistance_ = 0;
    int maxDepth_;
    int cutoffLength_;
    std::vector<int> head_;
    // Two children (smaller, larger) per position modulo Cycle. Every slot is
    // written when its position is inserted, before anything reads it, so the
    // array starts uninitialised.
    std::unique_ptr<int[]> tree_;
};

// Kept in the header so that the search inlines into the loop over a stretch.
template <bool Report>
inline int MatchFinder::walk(const std::uint8_t* data, int pos, int treeLimit, int reportLimit, Match* out)
{
    const std::uint8_t* here = data + pos;
    const std::uint32_t h = hash(here);
    int candidate = head_[h];
    head_[h] = pos;

    // Links still to be filled: the larger child of the last node found
    // smaller than pos, and the smaller child of the last node found larger.
    int* smallerSlot = &tree_[2 * (pos & (Cycle - 1))];
    int* largerSlot = smallerSlot + 1;
    int count = 0;
    int best = lh::MinMatch - 1;
    int depth = maxDepth_;
    const int oldest = pos - maxDistance_;
    while (candidate >= 0 && candidate >= oldest && depth-- > 0) {
        int* children = &tree_[2 * (candidate & (Cycle - 1))];
        const std::uint8_t* there = data + candidate;
        // The first differing word also orders the two: byte-swapped, it
        // compares as the bytes do, with no load that waits for the length.
        std::uint64_t x, y;
        int len = 0;
        for (;;) {
            std::memcpy(&x, there + len, 8);
            std::memcpy(&y, here + len, 8);
            if (x != y)
                break;
            len += 8;
            if (len >= treeLimit)
                break;
        }
        if (x != y)
            len += __builtin_ctzll(x ^ y) >> 3;
        if (len > treeLimit)
            len = treeLimit;
        if (Report && len > best) {
            const int reported = len < reportLimit ? len : reportLimit;
            if (reported > best) {
                best = reported;
                if (count == MaxMatches)
                    --count;
                out[count++] = {static_cast<std::uint16_t>(reported), static_cast<std::uint16_t>(pos - candidate)};
            }
        }
        if (len >= treeLimit || len >= cutoffLength_) {
            // Same bytes as far as can be compared, or so far that the order
            // beyond hardly matters: pos replaces the node.
            *smallerSlot = children[0];
            *largerSlot = children[1];
            return count;
        }
        // Kept free of branches: which side a node goes to is a coin toss
        // to the branch predictor. Both children are read before the store
        // below, which never touches this node, so that the next candidate
        // does not wait for the comparison.
        const int smallerChild = children[0];
        const int largerChild = children[1];
        const bool smaller = __builtin_bswap64(x) < __builtin_bswap64(y);
        int* const next = children + (smaller ? 1 : 0);
        *(smaller ? smallerSlot : largerSlot) = candidate;
        smallerSlot = smaller ? next : smallerSlot;
        largerSlot = smaller ? largerSlot : next;
        candidate = smaller ? largerChild : smallerChild;
    }
    *smallerSlot = -1;
    *largerSlot = -1;
    return count;
}

inline int MatchFinder::findAndInsert(const std::uint8_t* data, int pos, int treeLimit, int reportLimit, Match* out)
{
    return walk<true>(data, pos, treeLimit, reportLimit, out);
}

inline void MatchFinder::insert(const std::uint8_t* data, int pos, int treeLimit)
{
    walk<false>(data, pos, treeLimit, 0, nullptr);
}

}  // namespace unlha::encode
