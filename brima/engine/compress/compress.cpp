// SPDX-License-Identifier: MIT
// CompressStream: checks the two arguments (dictionary size first, then mode) before it calls
// anything, points the work area at the code tables for the call and runs the block loop:
// reads the input into the window block by block, chooses and sends the tokens, slides the
// window, and ends the stream. The work area may be uninitialised memory; every field is set
// here or in the parts it calls before use.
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
#include <algorithm>
#include <cstring>

#include "brima/engine/common/code_tables.h"
#include "brima/engine/compress/compress_bits.h"
#include "brima/engine/compress/compress_blocks.h"
#include "brima/engine/compress/compress_index.h"
#include "brima/engine/compress/compress_tokens.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {
namespace {

// Reads the next block to window + S + 516 (ReadInputBlock).
uint32_t ReadBlock(CompressWork* work, bool* input_ended) {
    return ReadInputBlock(work, work->window + work->dict_size + COMPRESS_LOOKAHEAD, input_ended);
}

// The block from which on a call readies all of the pair table at once (128 KiB, a few percent
// of the work of the two blocks before it), rather than row by row as pairs first appear.
constexpr uint32_t PAIR_TABLE_READY_BLOCK = 2;

// Comparisons at a position before the end of the data read no further than this past it.
constexpr uint32_t READ_PAST_DATA = COMPRESS_LOOKAHEAD + 8;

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

// Expects the functions, the user parameter, mode, dict_size, dict_bits, dict_mask and the
// code tables set in the work area. Writes the whole stream, end code included.
void EncodeInput(CompressWork* work) {
    // The two header bytes go out with the first write.
    work->out_buffer[0] = static_cast<uint8_t>(work->mode);
    work->out_buffer[1] = static_cast<uint8_t>(work->dict_bits);
    BitSink bits;
    bits.work = work;
    bits.bytes = 2;
    TokenBits tokens{work, bits};

    const uint32_t dict = work->dict_size;
    uint32_t pos = dict + COMPRESS_LOOKAHEAD;
    for (uint32_t block = 0;; ++block) {
        bool input_ended = false;
        const uint32_t got = ReadBlock(work, &input_ended);
        if (got == 0 && input_ended && block == 0) break;  // empty input

        const uint32_t stop = BlockStop(dict, got, input_ended);
        // A call this long readies the whole pair table: its links then go without the test.
        if (block == PAIR_TABLE_READY_BLOCK) ReadyAllPairRows(work, work->chain_offset0 + pos);
        if (block == 0) {
            ClearUnwrittenWindow(work, got, input_ended);
            // Nothing from stop on is linked or searched in a call that ends in this block.
            if (input_ended && got < SMALL_CALL_HEAD_RESET_LIMIT) {
                ResetChainsBelow(work, pos, stop);
            } else {
                ResetChains(work, pos);
            }
        }
        work->chain_floor = BlockChainFloor(block, pos, dict);

        while (pos < stop) pos = ChooseToken(work, tokens, pos, stop, input_ended);
        if (input_ended) break;

        SlideWindow(work);
        pos -= COMPRESS_INPUT_BLOCK;
    }
    tokens.End();
}

}  // namespace

uint32_t PrepareCompressWork(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                             void* user_param, uint32_t mode, uint32_t dict_size) {
    work->read_fn = read_fn;
    work->write_fn = write_fn;
    work->user_param = user_param;
    work->dict_size = dict_size;
    work->mode = mode;

    switch (work->dict_size) {
        case 1024: work->dict_bits = 4; break;
        case 2048: work->dict_bits = 5; break;
        case 4096: work->dict_bits = 6; break;
        default: return RESULT_BAD_DICTIONARY_SIZE;
    }
    work->dict_mask = (1u << work->dict_bits) - 1;
    if (work->mode != MODE_BINARY && work->mode != MODE_TEXT) return RESULT_BAD_MODE;

    const SymbolCodeTable& symbols = work->mode == MODE_TEXT ? TextSymbolCodes : BinarySymbolCodes;
    work->symbol_lengths = symbols.lengths.data();
    work->symbol_codes = symbols.codes.data();
    work->distance_lengths = DistanceCodeLength.data();
    work->distance_codes = DistanceCode.data();
    return RESULT_OK;
}

uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work, void* user_param,
                        const uint32_t* mode, const uint32_t* dict_size) {
    const uint32_t result =
        PrepareCompressWork(read_fn, write_fn, work, user_param, *mode, *dict_size);
    if (result != RESULT_OK) return result;
    EncodeInput(work);
    return RESULT_OK;
}

}  // namespace brima
