// Resetting and sweeping the compressor's window index (its chains and pair table). Links need no reset: a
// walk only follows the link of an offset it has reached from a head, and that link was
// written when the offset was linked.
#include "brima/engine/compress/compress_index.h"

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

void SweepChainHeads(CompressWork* work, uint32_t newest) {
    const uint32_t at = work->chain_offset0 + newest;
    SweepTable(work->triple_head, CompressWork::TRIPLE_HASH_SIZE, at);
    SweepTable(work->quint_head, CompressWork::QUINT_HASH_SIZE, at);
    SweepPairTable(work, at);
    work->chain_sweep_at = newest + CHAIN_SWEEP_INTERVAL;
}

}  // namespace brima
