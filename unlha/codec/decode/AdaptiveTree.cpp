#include "unlha/codec/decode/AdaptiveTree.h"

#include <utility>

#include "unlha/Error.h"

namespace unlha {

AdaptiveTree AdaptiveTree::withLeaves(int symbols)
{
    AdaptiveTree t;
    t.nodes_ = 2 * symbols - 1;
    // Leaves from the end, symbol 0 last; then each inner node, from the
    // last free index down to the root, takes the next two nodes from the end.
    for (int s = 0; s < symbols; ++s) {
        const int node = t.nodes_ - 1 - s;
        t.child_[node] = static_cast<std::int16_t>(~s);
        t.freq_[node] = 1;
        t.leaf_[s] = static_cast<std::int16_t>(node);
    }
    int c = t.nodes_ - 1;
    for (int node = symbols - 2; node >= 0; --node, c -= 2) {
        t.child_[node] = static_cast<std::int16_t>(c);
        t.parent_[c] = t.parent_[c - 1] = static_cast<std::int16_t>(node);
        t.freq_[node] = t.freq_[c] + t.freq_[c - 1];
    }
    t.formBlocks();
    return t;
}

AdaptiveTree AdaptiveTree::growing()
{
    AdaptiveTree t;
    t.growing_ = true;
    t.nodes_ = 1;
    t.child_[0] = ~0;
    t.freq_[0] = 1;
    t.leaf_[0] = 0;
    t.formBlocks();
    return t;
}

void AdaptiveTree::treeTooDeep()
{
    throw FormatError(Damage::Data, "adaptive Huffman tree is damaged");
}

std::int16_t AdaptiveTree::newBlock(int leader)
{
    const std::int16_t b = freeBlocks_[--freeCount_];
    leader_[b] = static_cast<std::int16_t>(leader);
    return b;
}

void AdaptiveTree::formBlocks()
{
    freeCount_ = 0;
    for (int b = MaxNodes - 1; b >= 0; --b)
        freeBlock(static_cast<std::int16_t>(b));
    for (int i = 0; i < nodes_; ++i)
        block_[i] = i > 0 && freq_[i] == freq_[i - 1] ? block_[i - 1] : newBlock(i);
    block_[nodes_] = NoBlock;
}

void AdaptiveTree::count(int symbol)
{
    if (growing_) {
        if (total_ == CountLimit && nodes_ > 1)
            rebuild();
    } else {
        if (freq_[0] == CountLimit)
            rebuild();
        ++freq_[0];
    }
    for (int node = leaf_[symbol]; node != 0;)
        node = raise(node);
    ++total_;
}

int AdaptiveTree::raise(int node)
{
    const std::int16_t b = block_[node];
    const int first = leader_[b];
    if (first != node) {
        // Trade subtrees: the links below the two places follow.
        std::swap(child_[node], child_[first]);
        for (int at : {node, first}) {
            const int c = child_[at];
            if (c < 0) {
                leaf_[~c] = static_cast<std::int16_t>(at);
            } else {
                parent_[c] = parent_[c - 1] = static_cast<std::int16_t>(at);
            }
        }
    }
    // `first` leaves its block for the one above, or one of its own.
    const bool blockGoesOn = block_[first + 1] == b;
    ++freq_[first];
    const bool joins = freq_[first] == freq_[first - 1];
    if (blockGoesOn) {
        leader_[b] = static_cast<std::int16_t>(first + 1);
        block_[first] = joins ? block_[first - 1] : newBlock(first);
    } else if (joins) {
        freeBlock(b);
        block_[first] = block_[first - 1];
    }
    return parent_[first];
}

void AdaptiveTree::rebuild()
{
    // The leaves in index order (largest count first), their counts halved.
    int leaves = 0;
    for (int i = 0; i < nodes_; ++i) {
        if (child_[i] < 0) {
            freq_[leaves] = (freq_[i] + 1) / 2;
            child_[leaves] = child_[i];
            ++leaves;
        }
    }
    // Refill from the end: each inner node joins the next two free nodes
    // (pair, pair + 1), and goes before the leaves whose counts do not
    // exceed its own.
    int next = leaves - 1;  // leaf to place next, the smallest left
    int at = nodes_ - 1;
    int pair = nodes_ - 2;
    while (at >= 0) {
        while (at >= pair) {
            freq_[at] = freq_[next];
            child_[at--] = child_[next--];
        }
        const std::uint32_t f = freq_[pair] + freq_[pair + 1];
        while (next >= 0 && freq_[next] <= f) {
            freq_[at] = freq_[next];
            child_[at--] = child_[next--];
        }
        freq_[at] = f;
        child_[at--] = static_cast<std::int16_t>(pair + 1);
        pair -= 2;
    }
    for (int i = 0; i < nodes_; ++i) {
        const int c = child_[i];
        if (c < 0) {
            leaf_[~c] = static_cast<std::int16_t>(i);
        } else {
            parent_[c] = parent_[c - 1] = static_cast<std::int16_t>(i);
        }
    }
    if (growing_) {
        total_ = freq_[0];
        freq_[0] = RootOfGrowing;
    }
    formBlocks();
}

void AdaptiveTree::add(int symbol)
{
    const int last = nodes_ - 1;  // the leaf of the smallest count
    if (!growing_ || symbol >= MaxSymbols || nodes_ + 2 > MaxNodes || child_[last] >= 0)
        throw FormatError(Damage::Data, "adaptive Huffman tree cannot grow");
    // The last leaf becomes an inner node over itself (moved one on) and the
    // new leaf, of count 0, which counting then raises.
    const int moved = nodes_;
    const int added = nodes_ + 1;
    child_[moved] = child_[last];
    leaf_[~child_[moved]] = static_cast<std::int16_t>(moved);
    freq_[moved] = freq_[last];
    child_[added] = static_cast<std::int16_t>(~symbol);
    leaf_[symbol] = static_cast<std::int16_t>(added);
    freq_[added] = 0;
    child_[last] = static_cast<std::int16_t>(added);
    parent_[moved] = parent_[added] = static_cast<std::int16_t>(last);
    nodes_ += 2;
    block_[nodes_] = NoBlock;
    block_[moved] = block_[last];
    if (last == 0) {
        // The root is never counted: it stands above every count, alone.
        leader_[block_[moved]] = static_cast<std::int16_t>(moved);
        freq_[0] = RootOfGrowing;
        block_[0] = newBlock(0);
    }
    block_[added] = newBlock(added);
    count(symbol);
}

}  // namespace unlha
