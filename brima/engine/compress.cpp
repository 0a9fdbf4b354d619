// CompressStream: checks the two arguments (dictionary size first, then mode) before it calls
// anything, fills the work area's code tables for the call and runs the block loop. The work
// area may be uninitialised memory; every field is set here or in EncodeInput before use.
#include <algorithm>

#include "brima/engine/brima_engine.h"
#include "brima/engine/code_tables.h"
#include "brima/engine/compress_encode.h"
#include "brima/engine/compress_symbols.h"

namespace brima {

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

    const SymbolCodeTable& symbols =
        work->mode == MODE_TEXT ? TextSymbolCodes : BinarySymbolCodes;
    std::copy(symbols.lengths.begin(), symbols.lengths.end(), work->symbol_lengths);
    std::copy(symbols.codes.begin(), symbols.codes.end(), work->symbol_codes);
    std::copy(DistanceCodeLength.begin(), DistanceCodeLength.end(), work->distance_lengths);
    std::copy(DistanceCode.begin(), DistanceCode.end(), work->distance_codes);

    EncodeInput(work);
    return RESULT_OK;
}

}  // namespace brima
