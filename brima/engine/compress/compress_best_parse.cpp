// SPDX-License-Identifier: MIT
// The optimal parse over one chunk (see compress_best_parse.h).
#include "brima/engine/compress/compress_best_parse.h"

#include <algorithm>
#include <iterator>

#include "brima/engine/compress/compress_best_output.h"
#include "brima/engine/compress/compress_best_tree.h"

namespace brima::best {
namespace {

constexpr uint32_t UNREACHED = 0xFFFFFFFFu;
constexpr uint16_t LITERAL_LENGTH = 1;

// One row of arrivals: the bits and the last token of the way to each slot.
struct Arrivals {
    uint32_t* bits;
    uint16_t* length;
    uint16_t* distance;
    static constexpr bool RECORDS_TOKENS = true;
    static uint32_t Slot(uint32_t k) { return k; }
};
// A trial's row: the bits only, in a ring.
struct RingArrivals {
    uint32_t* bits;
    static constexpr bool RECORDS_TOKENS = false;
    static uint32_t Slot(uint32_t k) { return k & (BEST_TRIAL_RING - 1); }
};

// Slot 0 reached with no bits; every slot a token from the chunk's n positions can reach
// not yet.
void ClearArrivals(uint32_t* bits, uint32_t n) {
    bits[0] = 0;
    std::fill(bits + 1, bits + n + BEST_MAX_COPY + 1, UNREACHED);
}

template <typename Row>
inline void Offer(const Row& row, uint32_t k, uint32_t bits, uint32_t length, uint32_t distance) {
    const uint32_t slot = Row::Slot(k);
    if (bits < row.bits[slot]) {
        row.bits[slot] = bits;
        if constexpr (Row::RECORDS_TOKENS) {
            row.length[slot] = static_cast<uint16_t>(length);
            row.distance[slot] = static_cast<uint16_t>(distance);
        }
    }
}

// Every token from slot k, which is reached with bits: the literal, and for each length from
// 2 to the longest listed the copy from the nearest candidate that long (within the model's
// dictionary; a copy of 2 within 256 bytes).
template <typename Row>
inline void OfferTokens(const Row& row, const CostModel& model, uint32_t k, uint32_t bits,
                        uint8_t literal, const Match* matches, uint32_t count) {
    Offer(row, k + 1, bits + model.literal_bits[literal], LITERAL_LENGTH, 0);
    uint32_t next_length = SHORT_COPY;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t distance = matches[i].distance;
        const uint32_t longest = matches[i].length;
        if (next_length == SHORT_COPY) {
            if (distance <= BEST_MAX_SHORT_DISTANCE)
                Offer(row, k + SHORT_COPY,
                      bits + CopyLength.bits[SHORT_COPY] +
                          DistanceBits(distance, SHORT_COPY_LOW_BITS),
                      SHORT_COPY, distance);
            next_length = SHORT_COPY + 1;
        }
        if (distance > model.dict_size) break;  // the later ones lie farther still
        const uint32_t with_distance = bits + DistanceBits(distance, model.dict_bits);
        for (uint32_t length = next_length; length <= longest; ++length)
            Offer(row, k + length, with_distance + CopyLength.bits[length], length, distance);
        next_length = longest + 1;
    }
}

// Bytes of data from offset at on that a copy may cover.
inline uint32_t CopyLimit(const CompressBestWork* work, uint32_t at) {
    return std::min(BEST_MAX_COPY, work->data_end - at);
}

// Writes the tokens of the way that reaches slot k from slot 0 (offset base).
void WriteTokens(CompressBestWork* work, uint32_t base, uint32_t k) {
    uint32_t n = 0;
    for (uint32_t slot = k; slot > 0; slot -= work->arrival_length[slot])
        work->path[n++] = work->arrival_length[slot] |
                          (static_cast<uint32_t>(work->arrival_distance[slot]) << 16);
    uint32_t at = base;
    while (n > 0) {
        const uint32_t token = work->path[--n];
        const uint32_t length = token & 0xFFFF;
        if (length == LITERAL_LENGTH)
            PutLiteral(work, work->window[at]);
        else
            PutCopy(work, length, token >> 16);
        at += length;
    }
}

}  // namespace

uint32_t ParseAndWriteChunk(CompressBestWork* work, const CostModel& model, uint32_t start,
                            uint32_t end) {
    Match matches[MAX_MATCHES];
    const Arrivals row{work->arrival_bits, work->arrival_length, work->arrival_distance};
    uint32_t base = start;
    ClearArrivals(row.bits, end - base);
    for (uint32_t at = start; at < end; ++at) {
        const uint32_t k = at - base;
        const uint32_t limit = CopyLimit(work, at);
        const uint32_t count =
            limit >= SHORT_COPY ? InsertAndFindMatches(work, at, limit, matches) : 0;
        if (count != 0 && matches[count - 1].length >= work->long_copy &&
            matches[count - 1].distance <= model.dict_size) {
            const Match taken = matches[count - 1];
            WriteTokens(work, base, k);
            PutCopy(work, taken.length, taken.distance);
            base = at + taken.length;
            for (uint32_t inside = at + 1; inside < base; ++inside) {
                const uint32_t inside_limit = CopyLimit(work, inside);
                if (inside_limit >= SHORT_COPY)
                    InsertAndFindMatches(work, inside, inside_limit, matches);
            }
            if (base >= end) return base;
            ClearArrivals(row.bits, end - base);
            at = base - 1;
            continue;
        }
        OfferTokens(row, model, k, row.bits[k], work->window[at], matches, count);
    }
    WriteTokens(work, base, end - base);
    return end;
}

void ParseTrials(CompressBestWork* work, const CostModel* models, uint32_t count, uint32_t start,
                 uint32_t end, uint32_t* bits) {
    static_assert(BEST_TRIAL_RING > BEST_MAX_COPY && (BEST_TRIAL_RING & (BEST_TRIAL_RING - 1)) == 0,
                  "a position and every slot it reaches fit the ring");
    constexpr uint32_t RING_MASK = BEST_TRIAL_RING - 1;
    Match matches[MAX_MATCHES];
    for (uint32_t t = 0; t < count; ++t) {
        std::fill(std::begin(work->trial_bits[t]), std::end(work->trial_bits[t]), UNREACHED);
        work->trial_bits[t][0] = 0;
    }
    // Slots are offered as k + length within one round; the ring index is taken per offer.
    for (uint32_t at = start; at < end; ++at) {
        const uint32_t k = (at - start) & RING_MASK;
        const uint32_t limit = CopyLimit(work, at);
        const uint32_t found =
            limit >= SHORT_COPY ? InsertAndFindMatches(work, at, limit, matches) : 0;
        // A long match is offered whole only, as the written parse takes it as it stands.
        const bool long_copy = found != 0 && matches[found - 1].length >= work->long_copy;
        for (uint32_t t = 0; t < count; ++t) {
            const RingArrivals row{work->trial_bits[t]};
            const uint32_t reached = row.bits[k];
            row.bits[k] = UNREACHED;  // the slot comes round again as k + BEST_TRIAL_RING
            if (!long_copy) {
                OfferTokens(row, models[t], k, reached, work->window[at], matches, found);
                continue;
            }
            const CostModel& model = models[t];
            const Match& taken = matches[found - 1];
            Offer(row, k + 1, reached + model.literal_bits[work->window[at]], LITERAL_LENGTH, 0);
            if (taken.distance <= model.dict_size)
                Offer(row, k + taken.length,
                      reached + CopyLength.bits[taken.length] +
                          DistanceBits(taken.distance, model.dict_bits),
                      taken.length, taken.distance);
        }
    }
    for (uint32_t t = 0; t < count; ++t) bits[t] = work->trial_bits[t][(end - start) & RING_MASK];
}

}  // namespace brima::best
