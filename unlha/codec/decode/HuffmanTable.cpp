/*
 * Builds the two-level table that decode() walks. Each entry packs a symbol with its code length.
 * A short code is repeated over every 12-bit slot it prefixes, and a long code's slot points to a
 * 16-entry secondary table indexed by bits 13 to 16. The lengths are checked as a complete code
 * before the table is written.
 */
#include "unlha/codec/decode/HuffmanTable.h"

#include <algorithm>

#include "unlha/Error.h"

namespace unlha {

void HuffmanTable::single(int symbol)
{
    // Every slot holds the symbol with length 0, so decode consumes no bits.
    std::fill(std::begin(primary_), std::end(primary_), static_cast<std::uint16_t>(symbol));
    secondary_.clear();
}

void HuffmanTable::build(const std::uint8_t* lengths, int count)
{
    int perLength[MaxLength + 1] = {};
    for (int s = 0; s < count; ++s) {
        if (lengths[s] > MaxLength)
            throw FormatError(Damage::Data, "Huffman code longer than 16 bits");
        ++perLength[lengths[s]];
    }
    // Kraft sum in units of 2^-16: a complete code fills the space exactly.
    std::uint32_t space = 0;
    for (int len = 1; len <= MaxLength; ++len)
        space += static_cast<std::uint32_t>(perLength[len]) << (MaxLength - len);
    // For example, lengths 1, 2, 2 give 32768 + 16384 + 16384 = 65536, which is complete. Lengths
    // 1, 2 leave a gap and fail, and so do all-zero lengths.
    if (space != (1u << MaxLength))
        throw FormatError(Damage::Data, "incomplete or over-subscribed Huffman table");

    // Symbols in canonical order (by length, then by symbol), so that codes
    // rise steadily and the long codes sharing a 12-bit prefix come together.
    int offset[MaxLength + 2] = {};
    for (int len = 1; len <= MaxLength; ++len)
        offset[len + 1] = offset[len] + perLength[len];
    std::uint16_t order[1024];
    if (count > 1024)
        throw FormatError(Damage::Data, "Huffman table too large");
    for (int s = 0; s < count; ++s) {
        if (lengths[s] != 0)
            order[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    int used = offset[MaxLength + 1];

    secondary_.clear();
    std::uint32_t code = 0;  // left-aligned in 16 bits
    std::uint32_t currentSlot = ~0u;
    for (int i = 0; i < used; ++i) {
        int s = order[i];
        int len = lengths[s];
        std::uint16_t entry = static_cast<std::uint16_t>(s | (len << LengthShift));
        std::uint32_t slot = code >> (MaxLength - PrimaryBits);
        if (len <= PrimaryBits) {
            // A code of length len covers 2^(12-len) primary slots; a 3-bit code fills 512.
            std::fill(primary_ + slot, primary_ + slot + (1u << (PrimaryBits - len)), entry);
        } else {
            // Canonical order places long codes that share a 12-bit prefix next to each other, so
            // each prefix gets exactly one secondary table.
            if (slot != currentSlot) {
                currentSlot = slot;
                primary_[slot] = static_cast<std::uint16_t>(SecondaryFlag | secondary_.size());
                secondary_.resize(secondary_.size() + 16);
            }
            std::uint16_t* table = &secondary_[primary_[slot] & ~SecondaryFlag];
            std::uint32_t low = code & 0xF;
            // A 14-bit code fills 4 of the 16 entries, starting at its low 4 bits.
            std::fill(table + low, table + low + (1u << (MaxLength - len)), entry);
        }
        // Adding the code's width in 16-bit units gives the next canonical code.
        code += 1u << (MaxLength - len);
    }
}

}  // namespace unlha
