// The compressor's match search over the block's position index.
//
// The candidates for pos are the indexed offsets q of pos's pair hash with
// pos - S + 1 <= q <= pos - 2 (S the dictionary size). A candidate's match length is the
// number of leading bytes on which the window from q and from pos agree, at most 516; it may
// run past the end of the data, which the token choice cuts. The result is 0 when no candidate
// reaches 2; otherwise the farthest candidate that reaches 516, or else the longest one and
// among equally long ones the nearest. distance_value is set to pos - q - 1 for the result and
// left alone when the result is 0.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

// Above this best length the search passes over hopeless candidates with the prefix table.
inline constexpr uint32_t COMPRESS_LONG_SEARCH_FROM = 10;

// pos must be an indexed offset of the current block. Moves hash_start[h(pos)] past offsets
// that are too far back, for this and every later search in the block.
uint32_t FindMatch(CompressWork* work, uint32_t pos);

}  // namespace brima
