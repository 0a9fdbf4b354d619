// SPDX-License-Identifier: MIT
// The compressor's block rules, shared by the block loop of CompressStream and by anything
// that parses a stretch of blocks apart from it (the parallel compressor): which symbol code
// table and work-area fields a call sets up, where each block's candidates may begin, where
// its encoding stops, and how the window slides between blocks.
//
// Block numbers count the blocks of the call's input from 0. A block is read to window + S +
// 516 (S the dictionary size); offsets 0..S + 515 hold the S + 516 bytes before it.
#pragma once

#include <cstdint>
#include <cstring>

#include "brima/engine/compress/compress_index.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// Stores the functions, the parameter, the mode and the dictionary size in the work area,
// checks them (dictionary size first, then mode) and points it at the code tables for the call.
// Returns RESULT_OK, RESULT_BAD_DICTIONARY_SIZE or RESULT_BAD_MODE; calls neither function.
uint32_t PrepareCompressWork(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                             void* user_param, uint32_t mode, uint32_t dict_size);

// The lowest offset the block's candidates may have, for a block that encoding enters at pos.
// The first block's floor is its first byte. With a 4096-byte dictionary the data begin at
// offset 516 after the first slide, and the second block's floor lies 516 offsets after the
// reach of the dictionary; every other block's floor is the reach itself. Where the floor lies
// shapes the stream; from the third block on it lies below every candidate's reach, so there
// the choice at a position no longer depends on where encoding entered the block.
inline uint32_t BlockChainFloor(uint32_t block, uint32_t pos, uint32_t dict) {
    if (block == 0) return pos;
    if (block == 1 && dict == COMPRESS_INPUT_BLOCK) return pos - dict + COMPRESS_LOOKAHEAD;
    return pos - dict;
}

// Reads one block to `block` as every block of the input is read: asked for until it holds
// 4096 bytes or a read returns 0, which ends the input (no read follows). Returns the bytes got.
// A count above the number wanted is cut, so a read function that claims more cannot carry
// the window past its end.
inline uint32_t ReadInputBlock(CompressWork* work, uint8_t* block, bool* input_ended) {
    uint32_t got = 0;
    while (got < COMPRESS_INPUT_BLOCK) {
        const uint32_t wanted = COMPRESS_INPUT_BLOCK - got;
        uint32_t size = wanted;
        const uint32_t n = work->read_fn(block + got, &size, work->user_param);
        if (n == 0) {
            *input_ended = true;
            break;
        }
        got += n < wanted ? n : wanted;
    }
    return got;
}

// The offset where a block's encoding stops: S + 4096 while more input follows (516 bytes of
// data then lie ahead of every position encoded), just past the data in the last block.
inline uint32_t BlockStop(uint32_t dict, uint32_t got, bool input_ended) {
    return input_ended ? dict + COMPRESS_LOOKAHEAD + got : dict + got;
}

// Between blocks: the S + 516 bytes from offset 4096 on move to 0; the chains follow.
// Offsets from S + 516 on keep what the block left there.
inline void SlideWindow(CompressWork* work) {
    std::memmove(work->window, work->window + COMPRESS_INPUT_BLOCK,
                 work->dict_size + COMPRESS_LOOKAHEAD);
    SlideChains(work);
}

}  // namespace brima
