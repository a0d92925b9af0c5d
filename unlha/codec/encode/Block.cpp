/*
 * Builds a block's three Huffman tables from its symbol counts and turns them into block bits. The
 * constructor makes the literal/length and position lengths, then the pre-table in two passes, and
 * sizes the header by running writeHeader through a bit counter. write later makes canonical code
 * values and runs the same writeHeader into a BitWriter, so the reported size and the written bits
 * come from one path.
 */
#include "unlha/codec/encode/Block.h"

#include "unlha/codec/encode/Huffman.h"

#include <algorithm>

namespace unlha::encode {
namespace {

using namespace lh;

// Takes the same put calls as BitWriter but only adds up their widths, so a header can be sized
// without being written.
struct BitCounter {
    std::uint64_t bits = 0;
    void put(std::uint32_t, int n) { bits += static_cast<std::uint64_t>(n); }
};

// Pre-table symbols that describe the literal/length code lengths: one
// zero, a short run of zeros, a long run, or a length (see LhFormat.h).
// visit(token, extra bit count, extra bits).
//
// Without token lengths, runs are cut the usual way. With them (those of a
// first pass), each run is cut into the pieces that cost fewest bits at
// those lengths; a token they leave unused is not used.
template <class Visit>
void forEachLengthToken(const std::uint8_t* len, int n, const std::uint8_t* tokenLen, Visit visit)
{
    int i = 0;
    while (i < n) {
        if (len[i] != 0) {
            visit(lengthToken(len[i]), 0, 0);
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < n && len[i + run] == 0)
            ++run;
        i += run;
        if (tokenLen) {
            // A token with no length cannot be used; this cost keeps it out of every cheapest cut.
            constexpr std::uint32_t None = 1u << 30;
            const std::uint32_t c0 = tokenLen[OneZero] ? tokenLen[OneZero] : None;
            const std::uint32_t c1 = tokenLen[ShortZeroRun] ? tokenLen[ShortZeroRun] + ShortZeroRunBits : None;
            const std::uint32_t c2 = tokenLen[LongZeroRun] ? tokenLen[LongZeroRun] + LongZeroRunBits : None;
            std::uint32_t cost[lh::LiteralLengthSymbols + 1];
            std::int16_t piece[lh::LiteralLengthSymbols + 1];
            // cost[k] is the fewest bits for the run's first k zeros and piece[k] is the last
            // piece of that cut: one zero after cost[k-1], a short run of any allowed size, or a
            // long run.
            cost[0] = 0;
            std::uint32_t leastUpTo = None;  // cheapest cost[0..k-20]
            int leastAt = 0;
            for (int k = 1; k <= run; ++k) {
                cost[k] = cost[k - 1] + c0;
                piece[k] = 1;
                for (int j = ShortZeroRunMin; j <= ShortZeroRunMax && j <= k; ++j)
                    if (cost[k - j] + c1 < cost[k]) {
                        cost[k] = cost[k - j] + c1;
                        piece[k] = static_cast<std::int16_t>(j);
                    }
                // A long run costs c2 whatever its size, so the best one ending at k starts where
                // cost is least among 0..k-LongZeroRunMin, a minimum kept as k grows.
                if (k >= LongZeroRunMin) {
                    if (cost[k - LongZeroRunMin] < leastUpTo) {
                        leastUpTo = cost[k - LongZeroRunMin];
                        leastAt = k - LongZeroRunMin;
                    }
                    if (leastUpTo + c2 < cost[k]) {
                        cost[k] = leastUpTo + c2;
                        piece[k] = static_cast<std::int16_t>(k - leastAt);
                    }
                }
            }
            // Walks back through piece[], so the pieces come last first; each stands only for
            // zeros, so their order does not change the lengths they spell.
            for (int k = run; k > 0; k -= piece[k]) {
                const int j = piece[k];
                if (j == 1)
                    visit(OneZero, 0, 0);
                else if (j <= ShortZeroRunMax)
                    visit(ShortZeroRun, ShortZeroRunBits, j - ShortZeroRunMin);
                else
                    visit(LongZeroRun, LongZeroRunBits, j - LongZeroRunMin);
            }
        } else if (run < ShortZeroRunMin) {
            for (int k = 0; k < run; ++k)
                visit(OneZero, 0, 0);
        } else if (run <= ShortZeroRunMax) {
            visit(ShortZeroRun, ShortZeroRunBits, run - ShortZeroRunMin);
        } else if (run < LongZeroRunMin) {
            // Between the two runs' ranges: one zero, then the longest short run.
            visit(OneZero, 0, 0);
            visit(ShortZeroRun, ShortZeroRunBits, ShortZeroRunMax - ShortZeroRunMin);
        } else {
            visit(LongZeroRun, LongZeroRunBits, run - LongZeroRunMin);
        }
    }
}

// Entries up to the last nonzero length, or 0 when all are zero; the header lists only these.
int lastUsedPlusOne(const std::uint8_t* len, int n)
{
    while (n > 0 && len[n - 1] == 0)
        --n;
    return n;
}

// Returns 0 when nothing is counted, as for the position table of a block with no matches, which
// must still name a symbol.
int firstUsed(const std::uint32_t* freq, int n)
{
    for (int s = 0; s < n; ++s)
        if (freq[s] != 0)
            return s;
    return 0;
}

}  // namespace

Block::Block(const lh::MethodFormat& format, const BlockStats& stats) : format_(format), count_(stats.codes)
{
    const std::uint32_t* cFreq = stats.literalLength.data();
    const std::uint32_t* pFreq = stats.position.data();
    std::uint64_t extraBits = 0;
    for (int p = 0; p < format.positionSymbols; ++p)
        extraBits += std::uint64_t{pFreq[p]} * positionExtraBits(p);

    // Fewer than two symbols are sent as a count of 0 and the symbol itself, so that symbol is
    // kept.
    cUsed_ = buildCodeLengths(cFreq, lh::LiteralLengthSymbols, cLen_.data());
    if (cUsed_ < 2)
        cSingle_ = firstUsed(cFreq, lh::LiteralLengthSymbols);
    cCount_ = lastUsedPlusOne(cLen_.data(), lh::LiteralLengthSymbols);

    pUsed_ = buildCodeLengths(pFreq, format.positionSymbols, pLen_.data());
    if (pUsed_ < 2)
        pSingle_ = firstUsed(pFreq, format.positionSymbols);
    pCount_ = lastUsedPlusOne(pLen_.data(), format.positionSymbols);

    // The first pass builds lengths from the usual cuts; the second recuts each zero run for
    // fewest bits at those lengths, and the pre-table sent comes from its counts. cutLen_ keeps
    // the first lengths so writeHeader cuts the same way.
    if (cUsed_ >= 2) {
        std::uint32_t tFreq[lh::PreTableSymbols] = {};
        forEachLengthToken(cLen_.data(), cCount_, nullptr, [&](int t, int, int) { ++tFreq[t]; });
        buildCodeLengths(tFreq, lh::PreTableSymbols, cutLen_.data());
        std::fill(tFreq, tFreq + lh::PreTableSymbols, 0u);
        forEachLengthToken(cLen_.data(), cCount_, cutLen_.data(), [&](int t, int, int) { ++tFreq[t]; });
        tUsed_ = buildCodeLengths(tFreq, lh::PreTableSymbols, tLen_.data());
        if (tUsed_ < 2)
            tSingle_ = firstUsed(tFreq, lh::PreTableSymbols);
        tCount_ = lastUsedPlusOne(tLen_.data(), lh::PreTableSymbols);
    }

    // Code values do not change bit counts, so all-zero values size the header.
    BitCounter header;
    static const Codes Uncounted;
    writeHeader(header, Uncounted);
    headerBits_ = header.bits;
    codeBits_ = extraBits;
    // A single-symbol table has length 0 here and adds nothing, as write puts no bits for it.
    for (int s = 0; s < lh::LiteralLengthSymbols; ++s)
        codeBits_ += std::uint64_t{cFreq[s]} * cLen_[s];
    for (int p = 0; p < format.positionSymbols; ++p)
        codeBits_ += std::uint64_t{pFreq[p]} * pLen_[p];
}

Block Block::spelledOut(const lh::MethodFormat& format, const Code& last)
{
    BlockStats stats;
    stats.add(last);
    // At the far end from the code's own symbol, the spare one leaves a long
    // run of unused lengths between them, so the pre-table needs two symbols
    // too: with the count fields that comes to 65 bits or more.
    const int own = literalLengthSymbol(last);
    // A code in the lower half of the symbols gets the last symbol as spare; one in the upper half
    // gets symbol 0.
    const int spare = own < lh::LiteralLengthSymbols / 2 ? lh::LiteralLengthSymbols - 1 : 0;
    ++stats.literalLength[spare];
    Block block(format, stats);
    // No code writes the spare, so its one counted use is taken back out; the header still lists
    // it.
    block.codeBits_ -= block.cLen_[spare];
    return block;
}

template <class Out>
void Block::writePreLengths(Out& out, const std::uint8_t* lengths, int n, int countBits, bool withSkip) const
{
    out.put(static_cast<std::uint32_t>(n), countBits);
    for (int i = 0; i < n; ++i) {
        const int v = lengths[i];
        if (v < lh::ShortLengthEscape) {
            out.put(static_cast<std::uint32_t>(v), lh::ShortLengthBits);
        } else {
            // The escape, then one 1-bit per unit above it, then a 0.
            const int ones = v - lh::ShortLengthEscape;
            out.put(lh::ShortLengthEscape, lh::ShortLengthBits);
            // For example, ShortLengthEscape + 2 gives ones = 2 and puts 0b110 in three bits after
            // the escape.
            out.put(((1u << ones) - 1) << 1, ones + 1);
        }
        // In the pre-table only, a field after entry PreTableSkipAfter counts the following zero
        // lengths, at most MaxSkip, which are then not written.
        if (withSkip && i == lh::PreTableSkipAfter) {
            constexpr int MaxSkip = (1 << lh::PreTableSkipBits) - 1;
            int zeros = 0;
            while (zeros < MaxSkip && i + 1 + zeros < n && lengths[i + 1 + zeros] == 0)
                ++zeros;
            out.put(static_cast<std::uint32_t>(zeros), lh::PreTableSkipBits);
            i += zeros;
        }
    }
}

template <class Out> void Block::writeHeader(Out& out, const Codes& codes) const
{
    out.put(static_cast<std::uint32_t>(count_), lh::BlockCodeCountBits);
    // Both pre-table fields zero, then a count of 0 and the one symbol; no lengths follow.
    if (cUsed_ < 2) {
        out.put(0, lh::PreTableCountBits);
        out.put(0, lh::PreTableCountBits);
        out.put(0, lh::LiteralLengthCountBits);
        out.put(static_cast<std::uint32_t>(cSingle_), lh::LiteralLengthCountBits);
    } else {
        if (tUsed_ < 2) {
            out.put(0, lh::PreTableCountBits);
            out.put(static_cast<std::uint32_t>(tSingle_), lh::PreTableCountBits);
        } else {
            writePreLengths(out, tLen_.data(), tCount_, lh::PreTableCountBits, true);
        }
        out.put(static_cast<std::uint32_t>(cCount_), lh::LiteralLengthCountBits);
        // Cut by cutLen_ as in the constructor's second pass, so exactly the counted tokens are
        // written.
        forEachLengthToken(cLen_.data(), cCount_, cutLen_.data(), [&](int t, int extraBits, int extra) {
            out.put(codes.t[t], tLen_[t]);
            if (extraBits)
                out.put(static_cast<std::uint32_t>(extra), extraBits);
        });
    }
    if (pUsed_ < 2) {
        out.put(0, format_.positionCountBits);
        out.put(static_cast<std::uint32_t>(pSingle_), format_.positionCountBits);
    } else {
        writePreLengths(out, pLen_.data(), pCount_, format_.positionCountBits, false);
    }
}

void Block::write(BitWriter& out, const Code* codes) const
{
    Codes code;
    canonicalCodes(cLen_.data(), lh::LiteralLengthSymbols, code.c.data());
    canonicalCodes(pLen_.data(), format_.positionSymbols, code.p.data());
    canonicalCodes(tLen_.data(), lh::PreTableSymbols, code.t.data());
    writeHeader(out, code);
    for (std::uint32_t i = 0; i < count_; ++i) {
        const Code& c = codes[i];
        const int s = literalLengthSymbol(c);
        out.put(code.c[s], cLen_[s]);
        if (c.isMatch()) {
            const int p = lh::positionSymbol(c.value);
            out.put(code.p[p], pLen_[p]);
            if (const int extra = lh::positionExtraBits(p); extra > 0)
                out.put(static_cast<std::uint32_t>(c.value - 1) & ((1u << extra) - 1), extra);
        }
    }
}

}  // namespace unlha::encode
