// Test-only reference compressor, kept exactly as the compressor was first written: a bit
// writer that ORs into one byte at a time, the per-block counting-sort index, the short search
// with two byte tests per candidate and the long search with the border table, the token choice
// with the look at the next position, and the block loop with its three index starts.
//
// It shares nothing with the engine's compressor but the fixed code tables and the work-area
// record, so a change to the engine that alters one output byte or one call shows up against
// it. Nothing here is tuned; clarity and faithfulness are the point.
#include "tests/engine/reference/compress_reference.h"

#include <algorithm>
#include <cstring>

#include "brima/engine/code_tables.h"

namespace brima::reference {
namespace {

constexpr uint32_t FIRST_COPY_SYMBOL = 256;
constexpr uint32_t END_SYMBOL = SYMBOL_END;
constexpr uint32_t MIN_COPY = 2;
constexpr uint32_t LONG_SEARCH_FROM = 10;

uint32_t PairHash(const uint8_t* window, uint32_t p) {
    return 4u * window[p] + 5u * window[p + 1];
}

void FlushOutput(CompressWork* work);

void PutBits(CompressWork* work, uint32_t n, uint32_t value) {
    if (n > 8) {
        PutBits(work, 8, value & 0xFFu);
        n -= 8;
        value >>= 8;
    }
    const uint32_t old_bits = work->out_bits;
    work->out_buffer[work->out_bytes] |= static_cast<uint8_t>(value << old_bits);
    if (old_bits + n > 8) {
        ++work->out_bytes;
        work->out_buffer[work->out_bytes] = static_cast<uint8_t>(value >> (8 - old_bits));
        work->out_bits = old_bits + n - 8;
    } else {
        work->out_bits = (old_bits + n) & 7u;
        if (work->out_bits == 0) ++work->out_bytes;
    }
    if (work->out_bytes >= COMPRESS_OUTPUT_BLOCK) FlushOutput(work);
}

void FlushOutput(CompressWork* work) {
    uint32_t size = COMPRESS_OUTPUT_BLOCK;
    work->write_fn(work->out_buffer, &size, work->user_param);
    const uint8_t filling = work->out_buffer[work->out_bytes];
    const uint8_t past_block = work->out_buffer[COMPRESS_OUTPUT_BLOCK];
    work->out_bytes -= COMPRESS_OUTPUT_BLOCK;
    std::memset(work->out_buffer, 0, sizeof work->out_buffer);
    if (work->out_bytes > 0) work->out_buffer[0] = past_block;
    if (work->out_bits != 0) work->out_buffer[work->out_bytes] = filling;
}

}  // namespace

void BuildPositionIndex(CompressWork* work, uint32_t start, uint32_t last) {
    uint16_t* hash_start = work->hash_start;
    const uint8_t* window = work->window;
    std::memset(hash_start, 0, sizeof work->hash_start);
    for (uint32_t p = start; p <= last; ++p) ++hash_start[PairHash(window, p)];
    uint16_t sum = 0;
    for (uint32_t h = 0; h < COMPRESS_HASH_SIZE; ++h) {
        sum = static_cast<uint16_t>(sum + hash_start[h]);
        hash_start[h] = sum;
    }
    for (uint32_t p = last + 1; p-- > start;) {
        const uint16_t slot = --hash_start[PairHash(window, p)];
        work->positions[slot] = static_cast<uint16_t>(p);
    }
}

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
        if (best > LONG_SEARCH_FROM) return LongSearch(work, pos, i, best);
    }
    return best >= 2 ? best : 0;
}

namespace {

// A match shorter than this gets the look at the next position.
constexpr uint32_t LOOK_NEXT_BELOW = 8;
// A match whose distance value is above this is given up for one a byte longer one further on.
constexpr uint32_t LOOK_NEXT_FAR = 128;
// Distance values from this on cannot be sent with a copy of length 2 (2 plain low bits).
constexpr uint32_t SHORT_COPY_REACH = 256;

void SendLiteral(CompressWork* work, uint8_t byte) {
    PutBits(work, work->symbol_lengths[byte], work->symbol_codes[byte]);
}

void SendCopy(CompressWork* work, uint32_t length, uint32_t value) {
    const uint32_t symbol = FIRST_COPY_SYMBOL + length - MIN_COPY;
    PutBits(work, work->symbol_lengths[symbol], work->symbol_codes[symbol]);
    const uint32_t low_bits = length == MIN_COPY ? 2 : work->dict_bits;
    const uint32_t high = value >> low_bits;
    PutBits(work, work->distance_lengths[high], work->distance_codes[high]);
    PutBits(work, low_bits, value & ((1u << low_bits) - 1));
}

bool Sendable(uint32_t length, uint32_t value) {
    return length > MIN_COPY || (length == MIN_COPY && value < SHORT_COPY_REACH);
}

// Sends the token at pos and returns the position after it (and after a literal given up for
// a longer match at the next position, and so on).
uint32_t SendNextToken(CompressWork* work, uint32_t pos, uint32_t stop, bool input_ended) {
    uint32_t length = FindMatch(work, pos);
    uint32_t value = work->distance_value;
    for (;;) {
        if (!Sendable(length, value)) {
            SendLiteral(work, work->window[pos]);
            return pos + 1;
        }
        if (input_ended && pos + length > stop) {
            length = stop - pos;
            if (!Sendable(length, value)) {
                SendLiteral(work, work->window[pos]);
                return pos + 1;
            }
            SendCopy(work, length, value);
            return pos + length;
        }
        if (length < LOOK_NEXT_BELOW && pos + 1 < stop) {
            const uint32_t next_length = FindMatch(work, pos + 1);
            const uint32_t next_value = work->distance_value;
            if (next_length > length && (next_length > length + 1 || value > LOOK_NEXT_FAR)) {
                SendLiteral(work, work->window[pos]);
                ++pos;
                length = next_length;
                value = next_value;
                continue;
            }
            work->distance_value = value;
        }
        SendCopy(work, length, value);
        return pos + length;
    }
}

// Reads the next block to window + S + 516: as many calls as it takes to get 4096 bytes, or
// until a call returns 0. Returns the bytes got; sets input_ended when a call returned 0.
uint32_t ReadBlock(CompressWork* work, bool* input_ended) {
    uint8_t* block = work->window + work->dict_size + COMPRESS_LOOKAHEAD;
    uint32_t got = 0;
    while (got < COMPRESS_INPUT_BLOCK) {
        uint32_t wanted = COMPRESS_INPUT_BLOCK - got;
        uint32_t size = wanted;
        uint32_t n = work->read_fn(block + got, &size, work->user_param);
        if (n == 0) {
            *input_ended = true;
            break;
        }
        // A count above the number wanted would carry the window past its end.
        got += n < wanted ? n : wanted;
    }
    return got;
}

void EndStream(CompressWork* work) {
    PutBits(work, work->symbol_lengths[END_SYMBOL],
            work->symbol_codes[END_SYMBOL]);
    if (work->out_bits != 0) ++work->out_bytes;
    work->write_fn(work->out_buffer, &work->out_bytes, work->user_param);
}

void EncodeInput(CompressWork* work) {
    work->out_buffer[0] = static_cast<uint8_t>(work->mode);
    work->out_buffer[1] = static_cast<uint8_t>(work->dict_bits);
    std::memset(work->out_buffer + 2, 0, sizeof work->out_buffer - 2);
    work->out_bytes = 2;
    work->out_bits = 0;
    std::memset(work->window, 0, sizeof work->window);

    const uint32_t dict = work->dict_size;
    uint32_t pos = dict + COMPRESS_LOOKAHEAD;
    for (uint32_t block = 0;; ++block) {
        bool input_ended = false;
        const uint32_t got = ReadBlock(work, &input_ended);
        if (got == 0 && input_ended && block == 0) break;  // empty input

        const uint32_t stop = input_ended ? dict + COMPRESS_LOOKAHEAD + got : dict + got;
        // The first block indexes from its first byte. With a 4096-byte dictionary the data
        // begin at offset 516 after the first slide, so the second block starts its index 516
        // offsets after the reach of the dictionary; every other block at the reach itself.
        uint32_t start = pos - dict;
        if (block == 0) {
            start = pos;
        } else if (block == 1 && dict == COMPRESS_INPUT_BLOCK) {
            start = pos - dict + COMPRESS_LOOKAHEAD;
        }
        BuildPositionIndex(work, start, stop);

        while (pos < stop) pos = SendNextToken(work, pos, stop, input_ended);
        if (input_ended) break;

        std::memmove(work->window, work->window + COMPRESS_INPUT_BLOCK, dict + COMPRESS_LOOKAHEAD);
        pos -= COMPRESS_INPUT_BLOCK;
    }
    EndStream(work);
}

}  // namespace

uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                        void* user_param, const uint32_t* mode, const uint32_t* dict_size) {
    work->read_fn = read_fn;
    work->write_fn = write_fn;
    work->user_param = user_param;
    work->dict_size = *dict_size;
    work->mode = *mode;

    switch (work->dict_size) {
        case 1024: work->dict_bits = 4; break;
        case 2048: work->dict_bits = 5; break;
        case 4096: work->dict_bits = 6; break;
        default: return RESULT_BAD_DICTIONARY_SIZE;
    }
    work->dict_mask = (1u << work->dict_bits) - 1;
    if (work->mode != MODE_BINARY && work->mode != MODE_TEXT) return RESULT_BAD_MODE;

    // Symbols 0..255: the literals, flag bit 0 first.
    for (uint32_t b = 0; b < 256; ++b) {
        if (work->mode == MODE_TEXT) {
            work->symbol_lengths[b] = static_cast<uint8_t>(LiteralCodeLength[b] + 1);
            work->symbol_codes[b] = static_cast<uint16_t>(LiteralCode[b] * 2u);
        } else {
            work->symbol_lengths[b] = 9;
            work->symbol_codes[b] = static_cast<uint16_t>(b * 2u);
        }
    }
    // Symbols 256..773: flag bit 1, length code, extra bits, group by group.
    uint32_t symbol = FIRST_COPY_SYMBOL;
    for (uint32_t group = 0; group < 16; ++group) {
        const uint32_t code_len = LengthCodeLength[group];
        for (uint32_t e = 0; e < (1u << LengthExtraBits[group]); ++e, ++symbol) {
            work->symbol_lengths[symbol] =
                static_cast<uint8_t>(1 + code_len + LengthExtraBits[group]);
            work->symbol_codes[symbol] =
                static_cast<uint16_t>(1u + LengthCode[group] * 2u + (e << (1 + code_len)));
        }
    }
    std::copy(DistanceCodeLength.begin(), DistanceCodeLength.end(), work->distance_lengths);
    std::copy(DistanceCode.begin(), DistanceCode.end(), work->distance_codes);

    EncodeInput(work);
    return RESULT_OK;
}

}  // namespace brima::reference
