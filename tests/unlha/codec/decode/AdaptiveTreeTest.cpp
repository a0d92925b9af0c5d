// AdaptiveTree keeps where each run of equal counts starts, so that a node
// trades places without a search. Here it is held against the rule as
// stated, which searches: a node trades places with the first node of its
// count, then its count rises. Both decode the same random bits, with
// enough symbols for many rebuilds of both kinds of tree (the position tree
// of -lh2- rebuilds only after 32768 positions, which no small archive
// reaches).
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "unlha/codec/decode/AdaptiveTree.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::AdaptiveTree;
using unlha::BitReader;

class SearchingTree {
public:
    // All `symbols` leaves of count 1 (growing: symbol 0 alone).
    SearchingTree(int symbols, bool growing)
        : count_(2 * AdaptiveTree::MaxSymbols),
          child_(count_.size()),
          parent_(count_.size()),
          leaf_(AdaptiveTree::MaxSymbols),
          growing_(growing)
    {
        const int leaves = growing ? 1 : symbols;
        size_ = 2 * leaves - 1;
        for (int s = 0; s < leaves; ++s) {
            child_[size_ - 1 - s] = ~s;
            count_[size_ - 1 - s] = 1;
        }
        for (int node = leaves - 2, c = size_ - 1; node >= 0; --node, c -= 2) {
            child_[node] = c;
            count_[node] = count_[c] + count_[c - 1];
        }
        link();
    }

    int decode(BitReader& in)
    {
        int c = child_[0];
        while (c > 0)
            c = child_[c - static_cast<int>(in.get(1))];
        count(~c);
        return ~c;
    }

    // The last leaf moves on with its count (LHa's rule: for the root leaf
    // that is 1, as the root is never raised) above the new leaf.
    void add(int symbol)
    {
        const int last = size_ - 1;
        child_[size_] = child_[last];
        count_[size_] = count_[last];
        child_[size_ + 1] = ~symbol;
        count_[size_ + 1] = 0;
        child_[last] = size_ + 1;
        size_ += 2;
        link();
        count(symbol);
    }

private:
    void link(int node)
    {
        if (child_[node] < 0)
            leaf_[~child_[node]] = node;
        else
            parent_[child_[node]] = parent_[child_[node] - 1] = node;
    }

    void link()
    {
        for (int i = 0; i < size_; ++i)
            link(i);
    }

    void count(int symbol)
    {
        if (counted_ == 0x8000 && size_ > 1)
            rebuild();
        for (int node = leaf_[symbol]; node != 0;) {
            int first = node;
            while (first > 1 && count_[first - 1] == count_[node])
                --first;
            std::swap(child_[first], child_[node]);
            link(first);
            link(node);
            ++count_[first];
            node = parent_[first];
        }
        counted_ = growing_ ? counted_ + 1 : count_[1] + count_[2];
    }

    // Halve the leaves (largest first), then fill from the end: each inner
    // node joins the next two free nodes and goes before the leaves whose
    // counts do not exceed its own.
    void rebuild()
    {
        std::vector<std::pair<int, int>> leaves;  // count, child
        for (int i = 0; i < size_; ++i) {
            if (child_[i] < 0)
                leaves.emplace_back((count_[i] + 1) / 2, child_[i]);
        }
        int next = static_cast<int>(leaves.size()) - 1;
        int at = size_ - 1;
        auto place = [&] {
            count_[at] = leaves[static_cast<std::size_t>(next)].first;
            child_[at--] = leaves[static_cast<std::size_t>(next--)].second;
        };
        for (int pair = size_ - 2; at >= 0; pair -= 2) {
            while (at >= pair)
                place();
            const int sum = count_[pair] + count_[pair + 1];
            while (next >= 0 && leaves[static_cast<std::size_t>(next)].first <= sum)
                place();
            count_[at] = sum;
            child_[at--] = pair + 1;
        }
        link();
        counted_ = count_[0];
    }

    std::vector<int> count_, child_, parent_, leaf_;
    int size_ = 0;
    bool growing_;
    int counted_ = 0;  // symbols counted since the last rebuild
};

TEST(AdaptiveTree, TradesPlacesAsTheSearchingRuleDoes)
{
    std::mt19937 random(1);
    std::vector<std::uint8_t> bits(1 << 20);
    for (std::uint8_t& b : bits)  // skewed, so that counts drift apart
        b = static_cast<std::uint8_t>(random() & random());
    for (bool growing : {false, true}) {
        SCOPED_TRACE(growing ? "growing" : "286 leaves");
        unlha::MemorySource a(bits), b(bits);
        BitReader fast(a, bits.size()), plain(b, bits.size());
        AdaptiveTree tree = growing ? AdaptiveTree::growing() : AdaptiveTree::withLeaves(286);
        SearchingTree model(286, growing);
        int leaves = 1;
        for (int i = 0; i < 200000; ++i) {
            if (growing && leaves < 128 && i % 40 == 39) {
                tree.add(leaves);
                model.add(leaves++);
            }
            ASSERT_EQ(tree.decode(fast), model.decode(plain)) << "symbol " << i;
        }
    }
}

}  // namespace
