/*
 * Builds the finder's hash heads and uninitialised child array; reset empties only the heads,
 * which cuts every old tree off, and sets the distance limit.
 */
#include "unlha/codec/encode/MatchFinder.h"

#include <algorithm>

namespace unlha::encode {

MatchFinder::MatchFinder(int maxDepth, int cutoffLength)
    : maxDepth_(maxDepth),
      cutoffLength_(cutoffLength),
      head_(1 << HashBits, -1),
      tree_(std::make_unique_for_overwrite<int[]>(2 * Cycle))
{
}

void MatchFinder::reset(int maxDistance)
{
    maxDistance_ = maxDistance;
    std::fill(head_.begin(), head_.end(), -1);
}

}  // namespace unlha::encode
