/*
 * Implements checkStream by walking the stream's structure block by block and counting output
 * bytes rather than producing them. Bits reads fields most significant bit first. Table decodes
 * either a no-bit single symbol or a complete canonical code. readPreLengths reads the
 * 3-bit-prefixed lengths of the small tables. Every broken rule is thrown as a Fault from wherever
 * it is found and caught at the end of checkStream, which returns its message.
 */
#include "tests/unlha/codec/encode/StreamChecker.h"

namespace unlha::test {
namespace {

// The message checkStream returns; throwing it stops the walk at the first broken rule.
struct Fault {
    std::string what;
};

class Bits {
public:
    explicit Bits(const std::vector<std::uint8_t>& data) : data_(data) { }
    // Bit 7 of each byte is read first; for example, byte 0xA0 read with get(3) gives 101 = 5.
    // Running past the last bit throws, so a truncated stream becomes a Fault.
    std::uint32_t get(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= data_.size() * 8)
                throw Fault{"stream ends inside a field"};
            v = (v << 1) | ((data_[pos_ / 8] >> (7 - pos_ % 8)) & 1u);
            ++pos_;
        }
        return v;
    }
    std::uint64_t position() const { return pos_; }
    // Together with position(), this gives the bits left after the last code for the padding
    // checks.
    std::uint64_t total() const { return data_.size() * 8; }

private:
    const std::vector<std::uint8_t>& data_;
    std::uint64_t pos_ = 0;
};

// A decoding table: either one symbol read with no bits, or a complete
// canonical code.
class Table {
public:
    // A table read with no bits; its symbol must still be below the alphabet size.
    static Table single(int symbol, int size)
    {
        if (symbol >= size)
            throw Fault{"single symbol out of range"};
        Table t;
        t.single_ = symbol;
        return t;
    }
    // Collects symbols ordered by length then number, and counts them per length. It requires at
    // least two codes and a Kraft sum of exactly 2^16; lengths {1,2,2}, for example, give
    // 32768+16384+16384 = 65536.
    static Table of(const std::vector<int>& lengths)
    {
        Table t;
        for (int len = 1; len <= 16; ++len)
            for (std::size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == len) {
                    t.sorted_.push_back(static_cast<int>(s));
                    ++t.count_[static_cast<std::size_t>(len)];
                }
        std::uint64_t kraft = 0;
        int used = 0;
        for (int len : lengths) {
            if (len > 16)
                throw Fault{"code length over 16"};
            if (len > 0) {
                kraft += std::uint64_t{1} << (16 - len);
                ++used;
            }
        }
        if (used < 2)
            throw Fault{"table with fewer than two codes not in single-symbol form"};
        if (kraft != (1u << 16))
            throw Fault{"incomplete or over-full code"};
        return t;
    }
    // Canonical decoding: code holds the bits read so far and first holds the first code of the
    // current length. For lengths {2,1,3,0,3}, sorted_ is [1,0,2,4]. Reading 1 fails at length 1
    // (1-0 is not below 1); first then becomes 2, and 10 = 2 gives sorted_[1], symbol 0.
    int decode(Bits& in) const
    {
        if (single_ >= 0)
            return single_;
        std::uint32_t code = 0;
        std::uint32_t first = 0;
        std::size_t offset = 0;
        for (int len = 1; len <= 16; ++len) {
            code = (code << 1) | in.get(1);
            const std::uint32_t count = count_[static_cast<std::size_t>(len)];
            // When code is below first, the unsigned difference wraps to a huge value and this
            // test fails.
            if (code - first < count)
                return sorted_[offset + (code - first)];
            offset += count;
            first = (first + count) << 1;
        }
        throw Fault{"undecodable code"};
    }

private:
    int single_ = -1;
    std::vector<std::uint32_t> count_ = std::vector<std::uint32_t>(17, 0);
    std::vector<int> sorted_;  // symbols by length, then by number
};

// Each length is 3 bits, and 7 continues in unary: every following 1 bit adds one and a 0 ends it,
// so 111 1 1 0 is 9. With withSkip, a 2-bit count of zero lengths follows the third entry.
std::vector<int> readPreLengths(Bits& in, int n, int size, bool withSkip)
{
    if (n > size)
        throw Fault{"too many lengths in a pre-coded table"};
    std::vector<int> lengths(static_cast<std::size_t>(size), 0);
    for (int i = 0; i < n; ++i) {
        int v = static_cast<int>(in.get(3));
        if (v == 7)
            while (in.get(1) == 1)
                ++v;
        lengths[static_cast<std::size_t>(i)] = v;
        if (withSkip && i == 2) {
            const int zeros = static_cast<int>(in.get(2));
            // The skip must stay below n: with n = 5, a skip of 2 zeroes entries 3 and 4 and ends
            // the loop, while a skip of 3 throws.
            if (i + zeros >= n)
                throw Fault{"pre-table skip past its count"};
            i += zeros;
        }
    }
    return lengths;
}

}  // namespace

// Lh5 has 14 position symbols with a 4-bit table count; Lh6 has 16 and Lh7 has 17, both with 5-bit
// counts. maxDistance is 2^dictBits - 1.
std::string checkStream(Method method, const std::vector<std::uint8_t>& stream, std::uint64_t originalSize)
{
    const int dictBits = dictionaryBits(method);
    const int np = method == Method::Lh5 ? 14 : method == Method::Lh6 ? 16 : 17;
    const int pbit = method == Method::Lh5 ? 4 : 5;
    const std::uint64_t maxDistance = (std::uint64_t{1} << dictBits) - 1;
    try {
        Bits in(stream);
        std::uint64_t out = 0;
        std::uint64_t lastBlockStart = 0;
        while (out < originalSize) {
            // Records the bit position where the newest block starts, for the final-block size
            // check after the loop.
            lastBlockStart = in.position();
            const std::uint32_t count = in.get(16);
            if (count == 0)
                throw Fault{"block with no codes"};

            // A pre-table count of 0 means the next 5 bits name the single symbol of a 19-symbol
            // alphabet.
            const int tn = static_cast<int>(in.get(5));
            const Table t =
                tn == 0 ? Table::single(static_cast<int>(in.get(5)), 19) : Table::of(readPreLengths(in, tn, 19, true));
            Table c;
            const int cn = static_cast<int>(in.get(9));
            if (cn == 0) {
                c = Table::single(static_cast<int>(in.get(9)), 510);
            } else {
                if (cn > 510)
                    throw Fault{"literal/length count over 510"};
                std::vector<int> lengths(510, 0);
                int i = 0;
                while (i < cn) {
                    const int s = t.decode(in);
                    int run = 0;
                    // Pre-table symbol 0 stands for one zero length, symbol 1 for 3..18 zeros (4
                    // bits), and symbol 2 for 20..531 zeros (9 bits). Any higher symbol s is a
                    // length of s-2, so 3 means 1 and 18 means 16.
                    if (s == 0)
                        run = 1;
                    else if (s == 1)
                        run = static_cast<int>(in.get(4)) + 3;
                    else if (s == 2)
                        run = static_cast<int>(in.get(9)) + 20;
                    else
                        lengths[static_cast<std::size_t>(i++)] = s - 2;
                    // A run of zeros may not reach past the cn lengths the block announced.
                    if (i + run > cn)
                        throw Fault{"zero run past the table"};
                    i += run;
                }
                c = Table::of(lengths);
            }
            const int pn = static_cast<int>(in.get(pbit));
            const Table p = pn == 0 ? Table::single(static_cast<int>(in.get(pbit)), np)
                                    : Table::of(readPreLengths(in, pn, np, false));

            for (std::uint32_t k = 0; k < count; ++k) {
                if (out >= originalSize)
                    throw Fault{"more codes than data"};
                const int sym = c.decode(in);
                // Symbols below 256 are single bytes; from 256 on they are matches of length
                // sym-253, so 256 gives 3 and 509 gives 256.
                if (sym < 256) {
                    ++out;
                    continue;
                }
                const int length = sym - 253;
                const int ps = p.decode(in);
                if (ps >= np)
                    throw Fault{"position symbol out of range"};
                // Position symbols 0 and 1 stand for themselves; a larger ps gives 2^(ps-1) plus
                // ps-1 extra bits. For example, ps 5 with extra bits 0011 is 16+3 = 19, a distance
                // of 20.
                const std::uint64_t value =
                    ps <= 1 ? static_cast<std::uint64_t>(ps) : (std::uint64_t{1} << (ps - 1)) + in.get(ps - 1);
                const std::uint64_t distance = value + 1;
                if (distance > out)
                    throw Fault{"match before the start of the data"};
                if (distance > maxDistance)
                    throw Fault{"distance beyond the window"};
                if (out + static_cast<std::uint64_t>(length) > originalSize)
                    throw Fault{"match past the end of the data"};
                out += static_cast<std::uint64_t>(length);
            }
        }
        if (out != originalSize)
            throw Fault{"codes do not add up to the data"};
        // Fewer than 8 bits may remain, so the stream ends in the byte holding the last code, and
        // those remaining bits must be zero.
        const std::uint64_t rest = in.total() - in.position();
        if (rest >= 8)
            throw Fault{"bytes after the last code"};
        if (rest > 0 && in.get(static_cast<int>(rest)) != 0)
            throw Fault{"non-zero padding"};
        // From its first bit to the end of the stream, the final block must span at least 64 bits,
        // or 8 bytes.
        if (in.total() - lastBlockStart < 64)
            throw Fault{"final block under 8 bytes"};
    } catch (const Fault& f) {
        return f.what;
    }
    return "";
}

}  // namespace unlha::test
