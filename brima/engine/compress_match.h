// The compressor's match search.
//
// The candidates for pos are the offsets q of pos's pair hash with q from the block's chain
// floor (the start of the block's index) and pos - S + 1 on (S the dictionary size) up to
// pos - 2. A candidate's match length is the number of leading bytes on which the window from
// q and from pos agree, at most 516; it may run past the end of the data, which the token
// choice cuts. The result is 0 when no candidate reaches 2; otherwise the farthest candidate
// that reaches 516, or else the longest one and among equally long ones the nearest.
// distance_value is set to pos - q - 1 for the result and left alone when the result is 0.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Searches must come in ascending order of pos within a call; every offset below pos - 1 from
// the chains' first offset on is linked first.
uint32_t FindMatch(CompressWork* work, uint32_t pos);

}  // namespace brima
