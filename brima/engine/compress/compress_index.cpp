// SPDX-License-Identifier: MIT
// Resetting and sweeping the compressor's window index (its chains and pair table). Links need no
// reset: a walk only follows the link of an offset it has reached from a head, and that link was
// written when the offset was linked.
#include "brima/engine/compress/compress_index.h"

#include <algorithm>
#include <cstring>

namespace brima {
namespace {

// Written on 16-bit lanes without branches, so that it runs as vector code: an entry moves up
// by how far it lies beyond CHAIN_HORIZON behind (a saturating subtraction), which takes one
// that lies farther to exactly CHAIN_HORIZON behind and leaves the others.
void SweepTable(uint16_t* positions, uint32_t count, uint32_t newest) {
    const uint16_t now = static_cast<uint16_t>(newest);
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t behind = static_cast<uint16_t>(now - positions[k]);
        const uint16_t beyond =
            behind >= CHAIN_HORIZON ? static_cast<uint16_t>(behind - CHAIN_HORIZON) : 0;
        positions[k] = static_cast<uint16_t>(positions[k] + beyond);
    }
}

// The pair table's sweep readies every row that no pair has reached yet, then sweeps all.
void SweepPairTable(CompressWork* work, uint32_t newest) {
    ReadyAllPairRows(work, newest);
    SweepTable(work->pair_last, 1u << 16, newest);
}

// Everything but the heads. The pair table itself is not cleared (its 128 KiB would cost a
// small call more than all its work): its rows are readied one by one as their first pair is
// linked. Gives the value of an empty head: CHAIN_HORIZON behind the first offset, far beyond
// any reach.
uint16_t ResetChainState(CompressWork* work, uint32_t first_offset) {
    work->chain_offset0 = 0;
    work->chain_linked = first_offset;
    work->chain_floor = first_offset;
    work->chain_sweep_at = first_offset + CHAIN_SWEEP_INTERVAL;
    std::memset(work->pair_rows_ready, 0, sizeof work->pair_rows_ready);
    work->pair_rows_all_ready = 0;
    return static_cast<uint16_t>(first_offset - CHAIN_HORIZON);
}

}  // namespace

void ReadyAllPairRows(CompressWork* work, uint32_t at) {
    for (uint32_t key = 0; key < (1u << 16); key += PAIR_ROW_SIZE) {
        if (!PairRowReady(work, key)) ReadyPairRow(work, key, at);
    }
    work->pair_rows_all_ready = 1;
}

void ResetChains(CompressWork* work, uint32_t first_offset) {
    const uint16_t empty = ResetChainState(work, first_offset);
    for (uint16_t& head : work->triple_head) head = empty;
    for (uint16_t& head : work->quint_head) head = empty;
}

void ResetChainsBelow(CompressWork* work, uint32_t first_offset, uint32_t end) {
    const uint16_t empty = ResetChainState(work, first_offset);
    for (uint32_t p = first_offset; p < end; ++p) {
        work->triple_head[TripleHash(work->window + p)] = empty;
        work->quint_head[QuintHash(work->window + p)] = empty;
    }
}

namespace {

// A run shorter than this is linked offset by offset.
constexpr uint32_t RUN_FILL_MIN = 16;
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;

inline bool OneByteValue(uint64_t word) { return word == (word & 0xFF) * EVERY_BYTE; }

// The first offset from p on (up to limit) whose byte differs from `value`.
uint32_t RunEnd(const uint8_t* window, uint32_t p, uint32_t limit, uint64_t word) {
    while (p + 8 <= limit && LoadLittle64(window + p) == word) p += 8;
    const uint8_t value = static_cast<uint8_t>(word);
    while (p < limit && window[p] == value) ++p;
    return p;
}

// Links the offsets at stream positions at..at + count - 1 (count >= 2), all of whose words
// are `word`: the first two as LinkOne does, every later one to the two before it.
template <bool check_rows>
void LinkRun(CompressWork* work, uint32_t at, uint32_t count, uint64_t word) {
    LinkOne<check_rows>(work, at, word);
    LinkOne<check_rows>(work, at + 1, word);
    const uint32_t end = at + count;
    // Only the last CHAIN_SIZE offsets keep their slots; earlier ones would be overwritten.
    uint32_t next = std::max(at + 2, end - std::min(end, CompressWork::CHAIN_SIZE));
    while (next < end) {
        const uint32_t slot = ChainSlot(next);
        const uint32_t n = std::min(end - next, CompressWork::CHAIN_SIZE - slot);
        uint16_t* triple = work->triple_prev + slot;
        uint32_t* quint = work->quint_links + slot;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t q = next + k;
            triple[k] = static_cast<uint16_t>(q - 1);
            quint[k] = static_cast<uint32_t>(static_cast<uint16_t>(q - 1)) << 16 |
                       static_cast<uint16_t>(q - 2);
        }
        next += n;
    }
    const uint16_t last = static_cast<uint16_t>(end - 1);
    work->triple_head[TripleHashOf(word)] = last;
    work->quint_head[QuintHashOf(word)] = last;
    work->pair_last[PairKeyOf(word)] = last;
}

template <bool check_rows>
void LinkLongRangeOf(CompressWork* work, uint32_t first, uint32_t end) {
    const uint8_t* window = work->window;
    const uint32_t offset0 = work->chain_offset0;
    uint32_t p = first;
    while (p < end) {
        const uint64_t word = LoadLittle64(window + p);
        if (OneByteValue(word)) {
            // Offsets whose eight bytes all lie in the run, and below end.
            const uint32_t run_end = RunEnd(window, p + 8, end + 7, word);
            const uint32_t count = std::min(run_end - 7, end) - p;
            if (count >= RUN_FILL_MIN) {
                LinkRun<check_rows>(work, offset0 + p, count, word);
                p += count;
                continue;
            }
        }
        LinkOne<check_rows>(work, offset0 + p, word);
        ++p;
    }
}

}  // namespace

void LinkLongRange(CompressWork* work, uint32_t first, uint32_t end) {
    if (work->pair_rows_all_ready) {
        LinkLongRangeOf<false>(work, first, end);
    } else {
        LinkLongRangeOf<true>(work, first, end);
    }
}

void SweepChainHeads(CompressWork* work, uint32_t newest) {
    const uint32_t at = work->chain_offset0 + newest;
    SweepTable(work->triple_head, CompressWork::TRIPLE_HASH_SIZE, at);
    SweepTable(work->quint_head, CompressWork::QUINT_HASH_SIZE, at);
    SweepPairTable(work, at);
    work->chain_sweep_at = newest + CHAIN_SWEEP_INTERVAL;
}

}  // namespace brima
