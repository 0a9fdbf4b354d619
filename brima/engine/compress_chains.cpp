// Resetting and sweeping the compressor's search chains. Links need no reset: a walk only
// follows the link of an offset it has reached from a head, and that link was written when the
// offset was linked.
#include "brima/engine/compress_chains.h"

namespace brima {
namespace {

void SweepTable(uint16_t* heads, uint32_t count, uint32_t newest) {
    const uint16_t oldest_kept = static_cast<uint16_t>(newest - CHAIN_HORIZON);
    for (uint32_t h = 0; h < count; ++h) {
        const bool too_old = ChainDistance(newest, heads[h]) >= CHAIN_HORIZON;
        heads[h] = too_old ? oldest_kept : heads[h];
    }
}

}  // namespace

void ResetChains(CompressWork* work, uint32_t first_offset) {
    work->chain_offset0 = 0;
    work->chain_linked = first_offset;
    work->chain_floor = first_offset;
    work->chain_sweep_in = CHAIN_SWEEP_INTERVAL;
    // Every head starts CHAIN_HORIZON behind the first offset: far beyond any reach.
    const uint16_t empty = static_cast<uint16_t>(first_offset - CHAIN_HORIZON);
    for (uint16_t& head : work->triple_head) head = empty;
    for (uint16_t& head : work->pair_head) head = empty;
}

void SweepChainHeads(CompressWork* work, uint32_t newest) {
    SweepTable(work->triple_head, CompressWork::TRIPLE_HASH_SIZE, newest);
    SweepTable(work->pair_head, COMPRESS_HASH_SIZE, newest);
    work->chain_sweep_in = CHAIN_SWEEP_INTERVAL;
}

}  // namespace brima
