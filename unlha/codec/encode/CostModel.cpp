/*
 * Sets the bit prices the parser pays per literal, length and position symbol: a fixed first guess
 * from the format, or a built block's code lengths. Position prices add each symbol's extra bits.
 */
#include "unlha/codec/encode/CostModel.h"

#include <algorithm>

namespace unlha::encode {
namespace {

std::uint32_t extraBits(int positionSymbol)
{
    return static_cast<std::uint32_t>(lh::positionExtraBits(positionSymbol));
}

}  // namespace

CostModel::CostModel(const lh::MethodFormat& format)
{
    for (int s = 0; s < lh::LiteralSymbols; ++s)
        literalLength_[s] = 8;
    // Length symbols get 4 bits at MinMatch, one more per four lengths, capped at 14 from 40 above
    // MinMatch.
    for (int len = lh::MinMatch; len <= lh::MaxMatch; ++len)
        literalLength_[lh::lengthSymbol(len)] = static_cast<std::uint32_t>(std::min(4 + (len - lh::MinMatch) / 4, 14));
    for (int p = 0; p < format.positionSymbols; ++p)
        position_[p] = 4 + extraBits(p);
}

CostModel::CostModel(const lh::MethodFormat& format, const Block& block)
{
    // An unused symbol is priced a little above the block's longest code, so
    // the parser can still choose it when it clearly pays.
    const auto& cLen = block.literalLengthLengths();
    const auto& pLen = block.positionLengths();
    const int cMax = *std::max_element(cLen.begin(), cLen.end());
    const int pMax = *std::max_element(pLen.begin(), pLen.begin() + format.positionSymbols);
    // For example, with a longest code of 12 an unused symbol costs 14; with a longest of 5,
    // max(5,8)+2 gives 10.
    for (int s = 0; s < lh::LiteralLengthSymbols; ++s)
        literalLength_[s] = cLen[s] ? cLen[s] : static_cast<std::uint32_t>(std::max(cMax, 8) + 2);
    for (int p = 0; p < format.positionSymbols; ++p)
        position_[p] = (pLen[p] ? pLen[p] : static_cast<std::uint32_t>(std::max(pMax, 3) + 2)) + extraBits(p);
}

}  // namespace unlha::encode
