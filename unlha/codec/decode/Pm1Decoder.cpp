#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "unlha/Error.h"
#include "unlha/codec/LhFormat.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/PmDecoders.h"
#include "unlha/codec/decode/PmOutput.h"

// -pm1-: a bit stream (most significant bit first) with fixed codes. Five
// bits first choose one of 32 trees for literals. Then commands follow, each
// opened by a bit: 0 is a copy; 1 is a run of 1..216 literals followed by a
// copy (none after a run of the longest length). Several codes widen as the
// output grows, since early on fewer distances are possible.
namespace unlha {

namespace {

// The trees a stream chooses from: leaf a..f is literal group 0..5, a left
// branch a 0 bit. Tree 17 reaches neither a nor b: streams made with it
// decode only so (with a and b in place of its first d and e they fail).
constexpr std::array<std::string_view, 32> LiteralTrees = {
    "((((a b) c) d) (e f))",
    "(((a b) (c f)) (d e))",
    "(((a b) c) (d (e f)))",
    "((a (b c)) (d (e f)))",
    "((a (b d)) (c (e f)))",
    "((a (b (e f))) (c d))",
    "((a b) ((c d) (e f)))",
    "((a b) ((c (e f)) d))",
    "((a b) (c (d (e f))))",
    "(a (((b f) c) (d e)))",
    "(a (((b (e f)) c) d))",
    "(a (((b c) d) (e f)))",
    "(a ((b (c f)) (d e)))",
    "(a ((b c) (d (e f))))",
    "(a ((b (d (e f))) c))",
    "(a (b ((c d) (e f))))",
    "(a (b (c (d (e f)))))",
    "(((d e) c) (d e))",
    "((a (b e)) (c d))",
    "((a b) (c (d e)))",
    "(a (((b e) c) d))",
    "(a ((b c) (d e)))",
    "(a ((b (d e)) c))",
    "(a (b (c (d e))))",
    "(((a b) c) d)",
    "((a (b d)) c)",
    "((a b) (c d))",
    "(a ((b d) c))",
    "(a (b (c d)))",
    "(a (b c))",
    "(a b)",
    "a",
};
constexpr int TreeDepth = 5;

struct Range {
    int base;
    int bits;
};

// A literal group gives the base of its ranks and the bits of the rank in it.
constexpr std::array<Range, 6> LiteralGroups = {{{0, 4}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {192, 6}}};

// Copy kinds 0 and 1 copy 2 bytes, the others read a length. Each kind has
// a distance range: its base, and the width of the bits above the base once
// the output is long enough. Before that the width is the smallest of 8 and
// up whose span reaches the output's current length.
constexpr std::array<Range, 6> CopyDistances = {{{0, 6}, {64, 8}, {0, 6}, {64, 9}, {576, 11}, {2624, 13}}};
constexpr int ShortCopyKinds = 2;
constexpr int NarrowestWidth = 8;

constexpr int LongestRun = 216;

// A tree as a table indexed by its next TreeDepth bits: group and code
// length. Built from the text at compile time.
class LiteralTree {
public:
    constexpr LiteralTree() = default;
    constexpr explicit LiteralTree(std::string_view tree)
    {
        std::size_t at = 0;
        fill(tree, at, 0, 0);
        complete_ = at == tree.size();
    }

    constexpr bool complete() const { return complete_; }

    int decode(BitReader& in) const
    {
        const std::uint8_t e = entries_[in.peek(TreeDepth)];
        in.consume(e & 0xf);
        return e >> 4;
    }

private:
    constexpr void fill(std::string_view tree, std::size_t& at, std::uint32_t code, int depth)
    {
        if (tree[at] == '(') {
            fill(tree, ++at, code << 1, depth + 1);
            fill(tree, ++at, code << 1 | 1, depth + 1);  // skips the space
            ++at;                                        // the closing bracket
            return;
        }
        const int group = tree[at++] - 'a';
        const int spread = TreeDepth - depth;
        for (std::uint32_t i = 0; i < (1u << spread); ++i)
            entries_[(code << spread) | i] = static_cast<std::uint8_t>(group << 4 | depth);
    }

    std::array<std::uint8_t, 1 << TreeDepth> entries_{};
    bool complete_ = false;
};

constexpr auto LiteralTables = [] {
    std::array<LiteralTree, LiteralTrees.size()> tables{};
    for (std::size_t i = 0; i < tables.size(); ++i)
        tables[i] = LiteralTree(LiteralTrees[i]);
    return tables;
}();
static_assert([] {
    for (const LiteralTree& t : LiteralTables) {
        if (!t.complete())
            return false;
    }
    return true;
}());

class Pm1Decoder {
public:
    Pm1Decoder(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
        : in_(packed, packedSize),
          out_(out, originalSize, static_cast<std::size_t>(lh::formatOf(Method::Pm1).windowSize()), 0)
    {
    }

    void run()
    {
        if (!out_.done()) {
            const LiteralTree& tree = LiteralTables[in_.get(5)];
            while (!out_.done()) {
                in_.refill();
                if (in_.get(1) == 0) {
                    copy();
                } else if (literals(tree) < LongestRun && !out_.done()) {
                    copy();
                }
            }
        }
        out_.finish();
        in_.checkNotOverrun();
    }

private:
    int literals(const LiteralTree& tree)
    {
        const int count = runLength();
        for (int i = 0; i < count && !out_.done(); ++i) {
            in_.refill();
            const Range& group = LiteralGroups[static_cast<std::size_t>(tree.decode(in_))];
            out_.literal(group.base + static_cast<int>(in_.get(group.bits)));
        }
        return count;
    }

    // 1..3 in 2 bits; 4..10 in 3 more; 11..24 in 4 more; then 25..88 and
    // 89..216 in 6 or 7 more.
    int runLength()
    {
        int v = static_cast<int>(in_.get(2));
        if (v < 3)
            return v + 1;
        v = static_cast<int>(in_.get(3));
        if (v < 7)
            return v + 4;
        v = static_cast<int>(in_.get(4));
        if (v < 14)
            return v + 11;
        return v == 14 ? static_cast<int>(in_.get(6)) + 25 : static_cast<int>(in_.get(7)) + 89;
    }

    // 3..5 in 2 bits; 6..10 in 3 more, or 11..14 and 15..22 in 2 or 3 after
    // them; else 6 more bits give 23..84, or 85..116 and 117..244 in 5 or 7
    // after them.
    int copyLength()
    {
        int v = static_cast<int>(in_.get(2));
        if (v < 3)
            return v + 3;
        v = static_cast<int>(in_.get(3));
        if (v < 5)
            return v + 6;
        if (v == 5)
            return static_cast<int>(in_.get(2)) + 11;
        if (v == 6)
            return static_cast<int>(in_.get(3)) + 15;
        v = static_cast<int>(in_.get(6));
        if (v < 62)
            return v + 23;
        return v == 62 ? static_cast<int>(in_.get(5)) + 85 : static_cast<int>(in_.get(7)) + 117;
    }

    // A bit that is only in the stream once the output has reached `from`
    // bytes; before, it is taken as `early`.
    std::uint32_t bitFrom(std::uint64_t from, std::uint32_t early) { return out_.made() >= from ? in_.get(1) : early; }

    // The copy kind: 0 then (from 576 bytes) 1 is kind 4, else (from 64
    // bytes) a bit picks 0 or 1; 1 then (from 64 bytes) 0 is kind 3, else
    // (from 2624 bytes) 1 is kind 2 and 0 kind 5.
    int copyKind()
    {
        if (in_.get(1) == 0) {
            if (bitFrom(576, 0) != 0)
                return 4;
            return static_cast<int>(bitFrom(64, 0));
        }
        if (bitFrom(64, 1) == 0)
            return 3;
        return bitFrom(2624, 1) != 0 ? 2 : 5;
    }

    void copy()
    {
        in_.refill();
        const int kind = copyKind();
        const int length = kind < ShortCopyKinds ? 2 : copyLength();
        const Range& range = CopyDistances[static_cast<std::size_t>(kind)];
        const std::uint64_t made = out_.made();
        int width = range.bits;
        if (width > NarrowestWidth) {
            const int reach = std::bit_width(made - static_cast<std::uint64_t>(range.base));
            width = std::clamp(reach, NarrowestWidth, width);
        }
        const std::uint64_t back = static_cast<std::uint64_t>(range.base) + in_.get(width);
        if (back >= made)
            throw FormatError(Damage::Data, "copy reaches before the start of the data");
        out_.copy(static_cast<std::size_t>(back + 1), static_cast<std::size_t>(length));
    }

    BitReader in_;
    pm::PmOutput out_;
};

}  // namespace

void decodePm1(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
{
    Pm1Decoder(packed, packedSize, out, originalSize).run();
}

}  // namespace unlha
