#include <algorithm>
#include <array>
#include <cstdint>

#include "unlha/Error.h"
#include "unlha/codec/LhFormat.h"
#include "unlha/codec/decode/BitReader.h"
#include "unlha/codec/decode/PmDecoders.h"
#include "unlha/codec/decode/PmOutput.h"

// -pm2-: a bit stream (most significant bit first) of commands, each a code
// from a Huffman table of up to 29 codes:
//   0..7    a literal: a group of ranks in the list of recent bytes, then
//           the rank within the group in the group's width of bits;
//   8..22   a copy of 2..16 bytes;
//   23..28  a copy whose length (17..256) follows in a few bits.
// A copy's distance: for code 8 six bits; for codes 9..27 a symbol of a
// second table gives its width; code 28 (256 bytes) repeats the last byte.
// The window is 8 KiB and starts out as spaces. The tables are rebuilt as
// the output grows (see rebuildTables).
namespace unlha {

namespace {

// A code length is a base of up to 7 plus a field up to 7 bits wide, less
// one; the lengths PMarc writes are far shorter.
constexpr int MaxCodeLength = 7 + 127 - 1;
constexpr int MaxSymbols = 31;

// A canonical Huffman code: shorter codes first, equal lengths in symbol
// order. Codes up to TableBits long are looked up in one step; a table with
// longer ones is walked a bit at a time.
class CodeTable {
public:
    void single(int symbol)
    {
        bits_ = 0;
        walk_ = false;
        entries_[0] = entry(symbol, 0);
    }

    void clear()
    {
        bits_ = 0;
        walk_ = false;
        entries_[0] = Unassigned;
    }

    // Lengths of 0 leave a symbol out. A set that does not fill the code
    // space is kept (its unused codes fail when read); an overfull one is
    // refused.
    void build(const int* lengths, int count)
    {
        perLength_.fill(0);
        int longest = 0;
        for (int s = 0; s < count; ++s) {
            ++perLength_[static_cast<std::size_t>(lengths[s])];
            longest = std::max(longest, lengths[s]);
        }
        perLength_[0] = 0;
        // Free codes at each length; past MaxSymbols no set can use them up.
        int free = 1;
        for (int len = 1; len <= longest; ++len) {
            free = std::min(free * 2, 2 * MaxSymbols) - perLength_[static_cast<std::size_t>(len)];
            if (free < 0)
                throw FormatError(Damage::Data, "Huffman table is overfull");
        }
        int at = 0;
        for (int len = 1; len <= longest; ++len) {
            for (int s = 0; s < count; ++s) {
                if (lengths[s] == len)
                    bySize_[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(s);
            }
        }
        longest_ = longest;
        walk_ = longest > TableBits;
        if (walk_)
            return;
        bits_ = longest;
        std::fill_n(entries_.begin(), std::size_t{1} << bits_, Unassigned);
        std::uint32_t code = 0;
        at = 0;
        for (int len = 1; len <= longest; ++len) {
            const int spread = bits_ - len;
            for (int i = 0; i < perLength_[static_cast<std::size_t>(len)]; ++i, ++code) {
                std::fill_n(entries_.begin() + (code << spread), std::size_t{1} << spread,
                    entry(bySize_[static_cast<std::size_t>(at++)], len));
            }
            code <<= 1;
        }
    }

    // At least TableBits bits must be buffered.
    int decode(BitReader& in) const
    {
        if (walk_)
            return walk(in);
        const std::uint16_t e = entries_[in.peek(bits_)];
        if (e == Unassigned)
            throw FormatError(Damage::Data, "code not in the Huffman table");
        in.consume(e & 0xf);
        return e >> 4;
    }

private:
    static constexpr int TableBits = 13;
    static constexpr std::uint16_t Unassigned = 0xffff;
    static constexpr std::uint16_t entry(int symbol, int length)
    {
        return static_cast<std::uint16_t>(symbol << 4 | length);
    }

    // Codes of one length are consecutive numbers starting after the last
    // code of the length before, doubled.
    int walk(BitReader& in) const
    {
        std::uint32_t code = 0;
        std::uint32_t first = 0;
        int index = 0;
        for (int len = 1; len <= longest_; ++len) {
            code |= in.get(1);
            const int n = perLength_[static_cast<std::size_t>(len)];
            if (code - first < static_cast<std::uint32_t>(n))
                return bySize_[static_cast<std::size_t>(index + static_cast<int>(code - first))];
            index += n;
            first = (first + static_cast<std::uint32_t>(n)) << 1;
            code <<= 1;
        }
        throw FormatError(Damage::Data, "code not in the Huffman table");
    }

    int bits_ = 0;
    bool walk_ = false;
    int longest_ = 0;
    std::array<int, MaxCodeLength + 1> perLength_{};
    std::array<std::uint8_t, MaxSymbols> bySize_{};
    std::array<std::uint16_t, std::size_t{1} << TableBits> entries_{Unassigned};
};

struct Range {
    int base;
    int bits;
};

// Literal codes 0..7: groups of ranks, recent ones in fewer bits.
constexpr std::array<Range, 8> LiteralGroups = {
    {{0, 3}, {8, 3}, {16, 4}, {32, 5}, {64, 5}, {96, 5}, {128, 6}, {192, 6}}};
constexpr int FirstCopyCode = 8;
constexpr int ShortCopies = 15;  // codes 8..22: lengths 2..16
constexpr int MinCopy = 2;
// Codes 23..28: longer copies.
constexpr std::array<Range, 6> LongCopies = {{{17, 3}, {25, 3}, {33, 5}, {65, 6}, {129, 7}, {256, 0}}};
constexpr int CodeCount = FirstCopyCode + ShortCopies + static_cast<int>(LongCopies.size());
static_assert(CodeCount == 29);
// Copy codes (less FirstCopyCode) from here on take their distance from the
// distance table; from RepeatCopies on they repeat the last byte.
constexpr int TableDistances = 1;
constexpr int RepeatCopies = 20;
constexpr int ShortDistanceBits = 6;   // code 8, and distance symbol 0
constexpr int DistanceSymbolBase = 5;  // symbol s > 0: 1 << (s + 5) plus that many bits

class Pm2Decoder {
public:
    Pm2Decoder(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
        : in_(packed, packedSize),
          out_(out, originalSize, static_cast<std::size_t>(lh::formatOf(Method::Pm2).windowSize()), ' ')
    {
        distances_.clear();
    }

    void run()
    {
        if (!out_.done()) {
            in_.get(1);  // unused
            readCodeTable();
            readDistanceTable(5);
        }
        while (!out_.done()) {
            if (out_.made() >= nextRebuild_)
                rebuildTables();
            command();
        }
        out_.finish();
        in_.checkNotOverrun();
    }

private:
    void command()
    {
        in_.refill();
        const int code = codes_.decode(in_);
        if (code < FirstCopyCode) {
            const Range& group = LiteralGroups[static_cast<std::size_t>(code)];
            out_.literal(group.base + static_cast<int>(in_.get(group.bits)));
            return;
        }
        const int copy = code - FirstCopyCode;
        if (copy >= ShortCopies + static_cast<int>(LongCopies.size()))
            throw FormatError(Damage::Data, "unknown -pm2- code");
        std::size_t length = static_cast<std::size_t>(copy + MinCopy);
        if (copy >= ShortCopies) {
            const Range& r = LongCopies[static_cast<std::size_t>(copy - ShortCopies)];
            length = static_cast<std::size_t>(r.base) + in_.get(r.bits);
        }
        std::size_t distance = 0;
        if (copy < TableDistances) {
            distance = in_.get(ShortDistanceBits);
        } else if (copy < RepeatCopies) {
            in_.refill();  // a long code may have used the buffer up
            const int symbol = distances_.decode(in_);
            if (symbol == 0) {
                distance = in_.get(ShortDistanceBits);
            } else {
                const int bits = symbol + DistanceSymbolBase;
                distance = (std::size_t{1} << bits) + in_.get(bits);
            }
        }
        out_.copy(distance + 1, length);
    }

    // The code table at the start; the distance table with 5, 6, 7 and then
    // 8 symbols at the start and after 1, 2 and 4 KiB; at 4 KiB, and every
    // 4 KiB from 8 KiB on, a bit saying whether new tables follow (at 4 KiB
    // the distance table comes whatever that bit says).
    void rebuildTables()
    {
        const std::uint64_t at = nextRebuild_;
        if (at < 4096) {
            readDistanceTable(at == 1024 ? 6 : 7);
            nextRebuild_ = at * 2;
            return;
        }
        const bool fresh = in_.get(1) != 0;
        if (fresh)
            readCodeTable();
        if (fresh || at == 4096)
            readDistanceTable(8);
        nextRebuild_ = at == 4096 ? 8192 : at + 4096;
    }

    // Count (5 bits) and shortest length (3 bits). A shortest length of 0
    // means one code, count - 1, read from no bits. Otherwise a field width
    // (3 bits) and a field per code: 0 for an unused code, else the length
    // less the shortest plus one.
    void readCodeTable()
    {
        const int count = static_cast<int>(in_.get(5));
        const int shortest = static_cast<int>(in_.get(3));
        // Codes from FirstCopyCode + TableDistances on read the distance table,
        // except a table of the single code that repeats the last byte.
        needDistances_ = count > FirstCopyCode + TableDistances && !(count == CodeCount && shortest == 0);
        if (shortest == 0) {
            if (count == 0)
                codes_.clear();
            else
                codes_.single(count - 1);
            return;
        }
        const int width = static_cast<int>(in_.get(3));
        std::array<int, MaxSymbols> lengths{};
        for (int i = 0; i < count; ++i) {
            const int field = static_cast<int>(in_.get(width));
            lengths[static_cast<std::size_t>(i)] = field == 0 ? 0 : shortest + field - 1;
        }
        codes_.build(lengths.data(), count);
    }

    // A 3-bit length per symbol; a table of one symbol reads no bits. Only
    // read while the code table has codes that need it.
    void readDistanceTable(int symbols)
    {
        if (!needDistances_)
            return;
        std::array<int, 8> lengths{};
        int used = 0;
        int last = 0;
        for (int s = 0; s < symbols; ++s) {
            lengths[static_cast<std::size_t>(s)] = static_cast<int>(in_.get(3));
            if (lengths[static_cast<std::size_t>(s)] != 0) {
                ++used;
                last = s;
            }
        }
        if (used == 1)
            distances_.single(last);
        else
            distances_.build(lengths.data(), symbols);
    }

    BitReader in_;
    pm::PmOutput out_;
    CodeTable codes_;
    CodeTable distances_;
    bool needDistances_ = false;
    std::uint64_t nextRebuild_ = 1024;
};

}  // namespace

void decodePm2(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
{
    Pm2Decoder(packed, packedSize, out, originalSize).run();
}

}  // namespace unlha
