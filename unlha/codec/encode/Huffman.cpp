#include "unlha/codec/encode/Huffman.h"

#include <algorithm>

namespace unlha::encode {
namespace {

constexpr int MaxSymbols = lh::LiteralLengthSymbols;  // the largest alphabet

// Unbounded optimal depths by the two-queue method over m leaves sorted by
// weight; internal nodes are created in non-decreasing weight order. Blocks
// are built many times per stretch, so everything stays on the stack.
void huffmanDepths(const std::uint64_t* sortedWeights, int m, int* depth)
{
    std::uint64_t weight[2 * MaxSymbols];
    int parent[2 * MaxSymbols];
    std::copy(sortedWeights, sortedWeights + m, weight);
    int leaf = 0;
    int inner = m;
    auto takeSmallest = [&](int created) {
        if (leaf < m && (inner >= created || weight[leaf] <= weight[inner]))
            return leaf++;
        return inner++;
    };
    for (int k = m; k < 2 * m - 1; ++k) {
        const int a = takeSmallest(k);
        const int b = takeSmallest(k);
        weight[k] = weight[a] + weight[b];
        parent[a] = parent[b] = k;
    }
    int nodeDepth[2 * MaxSymbols];
    nodeDepth[2 * m - 2] = 0;
    for (int k = 2 * m - 3; k >= 0; --k)
        nodeDepth[k] = nodeDepth[parent[k]] + 1;
    std::copy(nodeDepth, nodeDepth + m, depth);
}

}  // namespace

int buildCodeLengths(const std::uint32_t* freq, int n, std::uint8_t* lengths)
{
    // Used symbols by ascending frequency, ties by symbol: a stable radix
    // sort of the symbols, taken in order, a byte of frequency at a time
    // (two bytes cover any block's counts).
    int used[MaxSymbols];
    int m = 0;
    std::uint32_t highest = 0;
    for (int s = 0; s < n; ++s) {
        lengths[s] = 0;
        if (freq[s] != 0) {
            used[m++] = s;
            highest |= freq[s];
        }
    }
    if (m < 2)
        return m;
    int sorted[MaxSymbols];
    for (int shift = 0; shift < 32 && (highest >> shift) != 0; shift += 8) {
        int start[257] = {};
        for (int i = 0; i < m; ++i)
            ++start[(freq[used[i]] >> shift & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (int i = 0; i < m; ++i)
            sorted[start[freq[used[i]] >> shift & 0xFF]++] = used[i];
        std::copy(sorted, sorted + m, used);
    }
    std::uint64_t weights[MaxSymbols];
    for (int i = 0; i < m; ++i)
        weights[i] = freq[used[i]];
    int depth[MaxSymbols];
    huffmanDepths(weights, m, depth);

    // Limit the depth: clamp, then pay back the Kraft excess by lengthening the
    // rarest symbols among the deepest ones still below the limit, then spend
    // any slack on shortening the most frequent symbols.
    constexpr std::int64_t Full = std::int64_t{1} << MaxCodeLength;
    std::int64_t kraft = 0;
    for (int i = 0; i < m; ++i) {
        depth[i] = std::min(depth[i], MaxCodeLength);
        kraft += Full >> depth[i];
    }
    while (kraft > Full) {
        int pick = -1;
        for (int i = 0; i < m; ++i)
            if (depth[i] < MaxCodeLength && (pick < 0 || depth[i] > depth[pick]))
                pick = i;
        kraft -= Full >> (depth[pick] + 1);
        ++depth[pick];
    }
    while (kraft < Full) {
        for (int i = m - 1; i >= 0 && kraft < Full; --i) {
            const std::int64_t gain = Full >> depth[i];
            if (depth[i] > 1 && kraft + gain <= Full) {
                kraft += gain;
                --depth[i];
            }
        }
    }
    for (int i = 0; i < m; ++i)
        lengths[used[i]] = static_cast<std::uint8_t>(depth[i]);
    return m;
}

void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes)
{
    int count[MaxCodeLength + 2] = {};
    for (int s = 0; s < n; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    std::uint32_t next[MaxCodeLength + 2] = {};
    std::uint32_t code = 0;
    for (int len = 1; len <= MaxCodeLength; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    for (int s = 0; s < n; ++s)
        codes[s] = lengths[s] ? static_cast<std::uint16_t>(next[lengths[s]]++) : 0;
}

}  // namespace unlha::encode
