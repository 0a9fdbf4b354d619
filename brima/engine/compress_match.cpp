// FindMatch: a short search that tests every candidate on two bytes (the one that would make
// it as long as the best so far, and the first) before comparing it; once the best is longer
// than 10 bytes, a long search that treats the candidates as alignments of the bytes at pos
// against the window and, with the border table of those bytes, passes over every candidate
// that cannot reach the best and resumes comparisons at bytes already known to agree.
//
// No walk needs an end test for its hash: pos is itself an entry of its hash, so walking up
// meets an offset of pos - 1 or more before it leaves the hash's entries.
#include "brima/engine/compress_match.h"

#include "brima/engine/compress_index.h"

namespace brima {
namespace {

// Border table P for the bytes T: P[0] = -1, P[1] = 0, and P[k + 1] the longest prefix of
// T[0..k] that is also a proper suffix of it. Fills the entries from + 1 through to.
void ExtendBorders(int16_t* borders, const uint8_t* t, uint32_t from, uint32_t to) {
    for (uint32_t k = from; k < to; ++k) {
        int32_t e = borders[k];
        while (e != -1 && t[k] != t[e]) e = borders[e];
        borders[k + 1] = static_cast<int16_t>(e + 1);
    }
}

// Continues from the candidate at index i of positions, which just set best (11..515).
uint32_t LongSearch(CompressWork* work, uint32_t pos, uint32_t i, uint32_t best) {
    const uint8_t* window = work->window;
    const uint16_t* positions = work->positions;
    const uint8_t* t = window + pos;
    const uint32_t nearest_allowed = pos - 1;  // first offset that is no candidate
    if (positions[i + 1] >= nearest_allowed) return best;

    int16_t* borders = work->prefix_table;
    borders[0] = -1;
    borders[1] = 0;
    ExtendBorders(borders, t, 1, best);

    uint32_t q = positions[i];
    uint32_t j = best;
    uint32_t t_end = q + best;  // where the last comparison ended, in the candidate's bytes
    for (;;) {
        const int32_t border = borders[j];
        j = border < 0 ? 0u : static_cast<uint32_t>(border);
        // Candidates that start before t_end - j cannot reach the best.
        do {
            q = positions[++i];
            if (q >= nearest_allowed) return best;
        } while (q + j < t_end);
        if (window[q + best - 2] == t[best - 2]) {
            if (t_end != q + j) j = 0;  // nothing known about this candidate yet
        } else {
            do {
                q = positions[++i];
                if (q >= nearest_allowed) return best;
            } while (window[q + best - 2] != t[best - 2] || window[q] != t[0]);
            j = 2;
        }
        while (j < COMPRESS_LOOKAHEAD && window[q + j] == t[j]) ++j;
        t_end = q + j;
        if (j < best) continue;
        work->distance_value = pos - q - 1;  // of equal lengths the nearer wins
        if (j == best) continue;
        if (j == COMPRESS_LOOKAHEAD) return COMPRESS_LOOKAHEAD;
        ExtendBorders(borders, t, best, j);
        best = j;
    }
}

}  // namespace

uint32_t FindMatch(CompressWork* work, uint32_t pos) {
    const uint8_t* window = work->window;
    const uint16_t* positions = work->positions;
    const uint32_t farthest_allowed = pos - work->dict_size + 1;
    const uint32_t nearest_allowed = pos - 1;  // first offset that is no candidate
    const uint32_t hash = PairHash(window, pos);

    uint32_t i = work->hash_start[hash];
    if (positions[i] < farthest_allowed) {
        while (positions[i] < farthest_allowed) ++i;
        work->hash_start[hash] = static_cast<uint16_t>(i);
    }
    if (positions[i] >= nearest_allowed) return 0;

    const uint8_t* t = window + pos;
    uint32_t best = 1;
    for (;; ++i) {
        const uint32_t q = positions[i];
        if (q >= nearest_allowed) break;
        if (window[q + best - 1] != t[best - 1] || window[q] != t[0]) continue;
        uint32_t n = 2;
        while (n < COMPRESS_LOOKAHEAD && window[q + n] == t[n]) ++n;
        if (n < best) continue;
        best = n;
        work->distance_value = pos - q - 1;
        if (best == COMPRESS_LOOKAHEAD) return COMPRESS_LOOKAHEAD;
        if (best > COMPRESS_LONG_SEARCH_FROM) return LongSearch(work, pos, i, best);
    }
    return best >= 2 ? best : 0;
}

}  // namespace brima
