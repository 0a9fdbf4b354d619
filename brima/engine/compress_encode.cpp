// The block loop and the token choice.
//
// Window layout, with S the dictionary size: every block is read to the offsets from S + 516
// on (up to 4096 bytes); before it, the offsets 0..S + 515 hold the S bytes of history and the
// 516 bytes of look-ahead held back from the previous block. A block that is not the last is
// encoded up to offset S + 4096, so 516 bytes of data lie ahead of every position encoded and
// no comparison needs an end test. Between blocks the window slides down by 4096.
//
// The bytes past the end of the data in the last block (which comparisons and the hash of the
// last offsets read, and which can decide between candidates for the last tokens) are the
// same on every machine for the same input: what earlier blocks of the call left there, and
// zero where the call has written nothing. The window is cleared as if all of it were zeroed
// at the start, but only where it is read: a call whose input ends in its first block clears
// only the bytes that its comparisons can reach past the data, so a small call costs little.
#include "brima/engine/compress_encode.h"

#include <algorithm>
#include <cstring>

#include "brima/engine/compress_bits.h"
#include "brima/engine/compress_chains.h"
#include "brima/engine/compress_match.h"
#include "brima/engine/compress_symbols.h"

namespace brima {
namespace {

// A match shorter than this gets the look at the next position.
constexpr uint32_t LOOK_NEXT_BELOW = 8;
// A match whose distance value is above this gives way to one a byte longer at the next position.
constexpr uint32_t LOOK_NEXT_FAR = 128;
// Distance values from this on cannot be sent with a copy of length 2 (2 plain low bits).
constexpr uint32_t SHORT_COPY_REACH = 256;

void SendLiteral(CompressWork* work, BitSink& bits, uint8_t byte) {
    PutBits(bits, work->symbol_lengths[byte], work->symbol_codes[byte]);
}

// The copy's symbol (flag, length code, extra bits), distance code and low distance bits go
// out as one field of at most 16 + 8 + 6 bits.
void SendCopy(CompressWork* work, BitSink& bits, uint32_t length, uint32_t value) {
    const uint32_t symbol = COMPRESS_FIRST_COPY_SYMBOL + length - COMPRESS_MIN_COPY;
    const uint32_t low_bits = length == COMPRESS_MIN_COPY ? 2 : work->dict_bits;
    const uint32_t high = value >> low_bits;
    const uint32_t symbol_bits = work->symbol_lengths[symbol];
    const uint32_t high_bits = work->distance_lengths[high];
    const uint32_t field = work->symbol_codes[symbol] |
                           static_cast<uint32_t>(work->distance_codes[high]) << symbol_bits |
                           (value & ((1u << low_bits) - 1)) << (symbol_bits + high_bits);
    PutBits(bits, symbol_bits + high_bits + low_bits, field);
}

bool Sendable(uint32_t length, uint32_t value) {
    return length > COMPRESS_MIN_COPY || (length == COMPRESS_MIN_COPY && value < SHORT_COPY_REACH);
}

// Sends the token at pos and returns the position after it (and after a literal given up for
// a longer match at the next position, and so on).
uint32_t SendNextToken(CompressWork* work, BitSink& bits, uint32_t pos, uint32_t stop,
                       bool input_ended) {
    uint32_t length = FindMatch(work, pos);
    uint32_t value = work->distance_value;
    for (;;) {
        if (!Sendable(length, value)) {
            SendLiteral(work, bits, work->window[pos]);
            return pos + 1;
        }
        if (input_ended && pos + length > stop) {
            length = stop - pos;
            if (!Sendable(length, value)) {
                SendLiteral(work, bits, work->window[pos]);
                return pos + 1;
            }
            SendCopy(work, bits, length, value);
            return pos + length;
        }
        if (length < LOOK_NEXT_BELOW && pos + 1 < stop) {
            const uint32_t next_length = FindMatch(work, pos + 1);
            const uint32_t next_value = work->distance_value;
            if (next_length > length && (next_length > length + 1 || value > LOOK_NEXT_FAR)) {
                SendLiteral(work, bits, work->window[pos]);
                ++pos;
                length = next_length;
                value = next_value;
                continue;
            }
            work->distance_value = value;
        }
        SendCopy(work, bits, length, value);
        return pos + length;
    }
}

// Reads the next block to window + S + 516: as many calls as it takes to get 4096 bytes, or
// until a call returns 0. Returns the bytes got; sets input_ended when a call returned 0.
uint32_t ReadBlock(CompressWork* work, bool* input_ended) {
    uint8_t* block = work->window + work->dict_size + COMPRESS_LOOKAHEAD;
    uint32_t got = 0;
    while (got < COMPRESS_INPUT_BLOCK) {
        const uint32_t wanted = COMPRESS_INPUT_BLOCK - got;
        uint32_t size = wanted;
        const uint32_t n = work->read_fn(block + got, &size, work->user_param);
        if (n == 0) {
            *input_ended = true;
            break;
        }
        // A count above the number wanted would carry the window past its end.
        got += n < wanted ? n : wanted;
    }
    return got;
}

// Comparisons at a position before the end of the data read no further than this past it.
constexpr uint32_t READ_PAST_DATA = COMPRESS_LOOKAHEAD + 8;
static_assert(READ_PAST_DATA <= COMPRESS_WINDOW_ROOM + 8 + COMPRESS_LOOKAHEAD);

// After the first block's reads: zero what the call reads and has not written. When the input
// ended within the block, that is the bytes just past its data; otherwise everything but the
// block (the history before it and the window's end, which later blocks read past their data).
void ClearUnwrittenWindow(CompressWork* work, uint32_t got, bool input_ended) {
    uint8_t* const window = work->window;
    const uint32_t size = sizeof work->window;
    const uint32_t data = work->dict_size + COMPRESS_LOOKAHEAD;  // the block's first offset
    if (input_ended) {
        const uint32_t end = data + got;
        std::memset(window + end, 0, std::min(READ_PAST_DATA, size - end));
        return;
    }
    std::memset(window, 0, data);
    std::memset(window + data + got, 0, size - data - got);
}

void EndStream(CompressWork* work, BitSink& bits) {
    PutBits(bits, work->symbol_lengths[COMPRESS_END_SYMBOL],
            work->symbol_codes[COMPRESS_END_SYMBOL]);
    FinishOutput(bits);
}

}  // namespace

void EncodeInput(CompressWork* work) {
    // The two header bytes go out with the first write.
    work->out_buffer[0] = static_cast<uint8_t>(work->mode);
    work->out_buffer[1] = static_cast<uint8_t>(work->dict_bits);
    BitSink bits;
    bits.work = work;
    bits.bytes = 2;

    const uint32_t dict = work->dict_size;
    uint32_t pos = dict + COMPRESS_LOOKAHEAD;
    ResetChains(work, pos);
    for (uint32_t block = 0;; ++block) {
        MoveCompleteBytes(bits);  // the writes due so far come before the next read
        bool input_ended = false;
        const uint32_t got = ReadBlock(work, &input_ended);
        if (got == 0 && input_ended && block == 0) break;  // empty input
        if (block == 0) ClearUnwrittenWindow(work, got, input_ended);

        const uint32_t stop = input_ended ? dict + COMPRESS_LOOKAHEAD + got : dict + got;
        // The block's candidates lie from its floor on (the start of the block's position
        // index, in the plain form of the search). The first block's floor is its first byte.
        // With a 4096-byte dictionary the data begin at offset 516 after the first slide, and
        // the second block's floor lies 516 offsets after the reach of the dictionary; every
        // other block's floor is the reach itself. Where the floor lies shapes the stream.
        uint32_t start = pos - dict;
        if (block == 0) {
            start = pos;
        } else if (block == 1 && dict == COMPRESS_INPUT_BLOCK) {
            start = pos - dict + COMPRESS_LOOKAHEAD;
        }
        work->chain_floor = start;

        while (pos < stop) pos = SendNextToken(work, bits, pos, stop, input_ended);
        if (input_ended) break;

        std::memmove(work->window, work->window + COMPRESS_INPUT_BLOCK, dict + COMPRESS_LOOKAHEAD);
        SlideChains(work);
        pos -= COMPRESS_INPUT_BLOCK;
    }
    EndStream(work, bits);
}

}  // namespace brima
