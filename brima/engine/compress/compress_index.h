// SPDX-License-Identifier: MIT
// The compressor's window index: what a match search looks up, kept up to date offset by
// offset: every window offset is linked once, in ascending order as the encoding passes it,
// into the chain of offsets with the same three bytes and the chain of those with the same
// five bytes (by hashes of 14 and 15 bits), and becomes the newest offset of its byte pair in a
// table of all 65536 pairs. A search walks a chain from the newest offset back to the
// dictionary's reach, and looks up its pair's newest offset.
//
// Linking is lazy: before a search at pos, every offset up to pos - 2 (the nearest candidate)
// is linked and none beyond, so a walk never passes offsets that are no candidates yet, the
// pair table holds the nearest candidate of every pair, and each byte of input is linked once
// however often the window slides.
//
// Heads, links and pair entries are 16-bit stream positions, to keep the index small. A
// position is only meaningful while it lies less than 2^16 behind the newest offset, so at
// least every CHAIN_SWEEP_INTERVAL linked offsets the heads and the pair table are swept and
// any entry CHAIN_HORIZON or more behind is moved up to exactly that: no head ever lies 2^16
// behind, nor does any link read from an offset within reach, and every one farther back than a
// dictionary reaches simply ends a walk. The links of the last CHAIN_SIZE (4096) offsets are
// kept; a walk only follows the link of an offset within the dictionary's reach, and those are
// always among them.
//
// Two links an offset on the five-byte chain. A walk's time goes on waiting for each link's
// load before it can load the next, so for every offset q that chain also keeps its link's
// link: prev(prev(q)), read from prev(q)'s slot as q is linked. A walk loads both links of q
// at once and moves on by the second, two candidates per load it waits for, in the same order
// as one link at a time. The second link is what prev(q)'s slot held when prev(q) was linked
// only where no offset has taken that slot since, that is where prev(q) lies less than
// CHAIN_SIZE before q; elsewhere (and where prev(q) is an empty or swept head, CHAIN_HORIZON
// behind) it is the link of some other offset, or a word the call never wrote. A walk follows
// it only once it has found prev(q) within reach: prev(q) then lies less than the reach (below
// CHAIN_SIZE) before pos, so before q, and the second link is exact. Where prev(q) lies out of
// reach the walk ends there, as a walk one link at a time does, whatever the second link
// holds. The sweeps do not touch links; what they keep (no link read from an offset within
// reach lies 2^16 behind) makes that reach test of prev(q) exact, so a far prev(q) cannot pass
// for a near one and open the way to a stale second link.
#pragma once

#include <cstdint>

#include "brima/engine/common/little_endian.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// The hashes and keys of the bytes at p, each also from the eight bytes at p read as one
// little-endian word (linking reads them once for all three).

// The two bytes at p as one number, the first one low.
inline uint32_t PairKey(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t PairKeyOf(uint64_t word) { return static_cast<uint32_t>(word & 0xFFFF); }

// A hash of the three bytes at p, of TRIPLE_HASH_BITS bits.
inline uint32_t TripleHashOf(uint64_t word) {
    return ((static_cast<uint32_t>(word) & 0x00FFFFFFu) * 0x9E3779B1u) >>
           (32 - CompressWork::TRIPLE_HASH_BITS);
}
inline uint32_t TripleHash(const uint8_t* p) { return TripleHashOf(LoadLittle64(p)); }

// A hash of the five bytes at p, of QUINT_HASH_BITS bits.
inline constexpr uint32_t QUINT = 5;
inline uint32_t QuintHashOf(uint64_t word) {
    return static_cast<uint32_t>(((word << 24) * 0x9E3779B97F4A7C15ull) >>
                                 (64 - CompressWork::QUINT_HASH_BITS));
}
inline uint32_t QuintHash(const uint8_t* p) { return QuintHashOf(LoadLittle64(p)); }

inline constexpr uint32_t CHAIN_HORIZON = 8192;
inline constexpr uint32_t CHAIN_SWEEP_INTERVAL = 49152;
inline constexpr uint32_t CHAIN_POSITION_MASK = 0xFFFF;  // positions are kept modulo 2^16
// A sweep may come up to one search's links (517) late, and a link is read up to a
// dictionary's reach after it was written.
static_assert(CHAIN_HORIZON > COMPRESS_INPUT_BLOCK &&
              CHAIN_HORIZON + CHAIN_SWEEP_INTERVAL + 1024 + COMPRESS_INPUT_BLOCK <=
                  CHAIN_POSITION_MASK);
static_assert(CompressWork::CHAIN_SIZE >= COMPRESS_INPUT_BLOCK &&
              (CompressWork::CHAIN_SIZE & (CompressWork::CHAIN_SIZE - 1)) == 0);

// Distance from the chain position `from` up to the stream position `at`.
inline uint32_t ChainDistance(uint32_t at, uint32_t from) {
    return (at - from) & CHAIN_POSITION_MASK;
}

inline uint32_t ChainSlot(uint32_t at) { return at & (CompressWork::CHAIN_SIZE - 1); }

// Whether pair_last[key]'s row holds positions of this call (else no pair of it is linked).
inline constexpr uint32_t PAIR_ROW_SIZE = 256;
inline bool PairRowReady(const CompressWork* work, uint32_t key) {
    const uint32_t row = key / PAIR_ROW_SIZE;
    return work->pair_rows_ready[row] != 0;
}

// Readies key's row before its first entry is written: every entry "far behind" `at`.
inline void ReadyPairRow(CompressWork* work, uint32_t key, uint32_t at) {
    const uint32_t row = key / PAIR_ROW_SIZE;
    const uint16_t far_behind = static_cast<uint16_t>(at - CHAIN_HORIZON);
    uint16_t* entries = work->pair_last + row * PAIR_ROW_SIZE;
    for (uint32_t k = 0; k < PAIR_ROW_SIZE; ++k) entries[k] = far_behind;
    work->pair_rows_ready[row] = 1;
}

// Empties the chain and the pair table; offsets from first_offset on will be linked.
void ResetChains(CompressWork* work, uint32_t first_offset);

// ResetChains for a call that links and searches no offset from `end` on: only the heads that
// the offsets first_offset..end - 1 hash to are emptied, as no other head is read or written.
// Cheaper than emptying all heads while end - first_offset is below
// SMALL_CALL_HEAD_RESET_LIMIT.
inline constexpr uint32_t SMALL_CALL_HEAD_RESET_LIMIT = 2048;
void ResetChainsBelow(CompressWork* work, uint32_t first_offset, uint32_t end);

// The window has moved down by 4096: window offsets change, stream positions do not.
inline void SlideChains(CompressWork* work) {
    work->chain_offset0 += COMPRESS_INPUT_BLOCK;
    work->chain_linked -= COMPRESS_INPUT_BLOCK;
    work->chain_sweep_at -= COMPRESS_INPUT_BLOCK;
}

// Moves every head and pair entry that lies CHAIN_HORIZON or more behind the window offset
// `newest` up to exactly CHAIN_HORIZON behind it; the next sweep falls due
// CHAIN_SWEEP_INTERVAL offsets on.
void SweepChainHeads(CompressWork* work, uint32_t newest);

// Readies every row of the pair table not yet ready, as ReadyPairRow does as of the stream
// position `at` (the position being encoded), so that links need no test from then on.
void ReadyAllPairRows(CompressWork* work, uint32_t at);

// Links the offset at stream position `at`, whose bytes start the little-endian `word`.
template <bool check_rows>
inline void LinkOne(CompressWork* work, uint32_t at, uint64_t word) {
    const uint32_t slot = ChainSlot(at);
    const uint32_t triple_hash = TripleHashOf(word);
    const uint32_t quint_hash = QuintHashOf(word);
    const uint32_t pair = PairKeyOf(word);
    work->triple_prev[slot] = work->triple_head[triple_hash];
    work->triple_head[triple_hash] = static_cast<uint16_t>(at);
    const uint32_t quint_prev = work->quint_head[quint_hash];
    work->quint_links[slot] = quint_prev << 16 | work->quint_links[ChainSlot(quint_prev)] >> 16;
    work->quint_head[quint_hash] = static_cast<uint16_t>(at);
    if (check_rows && !PairRowReady(work, pair)) [[unlikely]]
        ReadyPairRow(work, pair, at);
    work->pair_last[pair] = static_cast<uint16_t>(at);
}

// Links the offsets first..end - 1; `check_rows`: the pair table may hold rows not yet ready.
// Two offsets a turn from one load: the five bytes that the second offset's hashes read lie
// within the first one's eight, one byte on.
template <bool check_rows>
inline void LinkRange(CompressWork* work, uint32_t first, uint32_t end) {
    const uint8_t* window = work->window;
    uint32_t at = work->chain_offset0 + first;
    uint32_t p = first;
    for (; p + 2 <= end; p += 2, at += 2) {
        const uint64_t word = LoadLittle64(window + p);
        LinkOne<check_rows>(work, at, word);
        LinkOne<check_rows>(work, at + 1, word >> 8);
    }
    if (p < end) LinkOne<check_rows>(work, at, LoadLittle64(window + p));
}

// A range of offsets at least this long (what a long copy leaves to link) is linked by
// LinkLongRange, which fills the links of a run of one byte value at once.
inline constexpr uint32_t LONG_LINK_RANGE = 64;

// Links the offsets first..end - 1 as LinkRange does. Where the eight bytes at each of many
// offsets in a row are one byte value (a run), those offsets share their hashes and pair, so
// each one's links are the offset before it and the one before that: they are stored as
// counts, without a hash or a load of the head each.
void LinkLongRange(CompressWork* work, uint32_t first, uint32_t end);

// Links the offsets from chain_linked up to end, excluded.
inline void LinkOffsetsBelow(CompressWork* work, uint32_t end) {
    const uint32_t first = work->chain_linked;
    if (end <= first) return;
    if (end - first >= LONG_LINK_RANGE) [[unlikely]] {
        LinkLongRange(work, first, end);
    } else if (work->pair_rows_all_ready) {
        LinkRange<false>(work, first, end);
    } else {
        LinkRange<true>(work, first, end);
    }
    work->chain_linked = end;
    // (a signed distance, though the due offset cannot have slid below the window's start)
    if (static_cast<int32_t>(end - work->chain_sweep_at) >= 0) [[unlikely]] {
        SweepChainHeads(work, end);
    }
}

}  // namespace brima
