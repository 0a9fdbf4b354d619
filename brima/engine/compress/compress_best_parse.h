// SPDX-License-Identifier: MIT
// The optimal parse: the fewest bits that carry a chunk of the window, by dynamic programming
// over its positions.
//
// What it does. For a chunk of positions start..end-1, arrival slot k holds the fewest bits
// with which some sequence of tokens reaches start + k, and the last token of that sequence.
// The positions are taken in order; when position p is taken its slot is final (every token
// that ends there began before it), and it offers its literal and every copy the match finder
// lists: for each length L from 2 up to the longest match, the nearest candidate matching at
// least L bytes, which is the cheapest distance for L. The slot of end is then final, and the
// walk back from it over the last tokens gives the chunk's tokens. No token crosses end; the
// next chunk starts there with the dictionary of the bytes before it.
//
// Exactness: the bits are those of the stream (compress_best_codes.h), the end code counted
// once per stream outside the chunks, so within a chunk nothing is estimated. The one
// departure: when the match finder meets a match of BEST_LONG_COPY bytes or more, the parse
// up to that position is written and the copy is taken as it is, as every position inside it
// would otherwise offer hundreds of lengths; such matches come from long repeats, where
// the bits saved by any other choice are a few per hundred bytes.
//
// Why it is fast. The match finder is called once per position and lists only lengths that
// grow; a copy's distance bits are added once per listed match and its length bits come from
// one table, so each arrival costs one add and one compare.
#pragma once

#include <cstdint>

#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_best_codes.h"

namespace brima::best {

// A match at least this long is taken as it stands (see above).
inline constexpr uint32_t BEST_LONG_COPY = 258;

// Parses and writes the window offsets start..end-1 (start below end; the data reach at least
// BEST_MAX_COPY bytes past end unless the input has ended). Returns the offset where the next
// chunk starts: end, or beyond it when a long copy taken as it stands crosses end.
uint32_t ParseAndWriteChunk(CompressBestWork* work, const CostModel& model, uint32_t start,
                            uint32_t end);

// Parses the offsets start..end-1 under each of count models (at most BEST_TRIALS), inserting
// the positions into the match finder once; stores each model's bits to reach end in bits.
// Only the bits are kept, in round rows, so the span may be any length the window holds.
void ParseTrials(CompressBestWork* work, const CostModel* models, uint32_t count, uint32_t start,
                 uint32_t end, uint32_t* bits);

}  // namespace brima::best
