// The compression levels 1 to 9, as gzip and zstd users name them, over the engine's three
// compressors, all of which write the one stream format (every decoder reads every level):
//
//   1-5  CompressStreamFast: a capped hash-chain search, greedy at 1-3, smaller as the level
//        rises and slower;
//   6    CompressStream, the default: byte for byte PKCompressFile's stream (on several
//        threads CompressStreamParallel, the same stream);
//   7-8  CompressStreamBestLevel: the optimal parse over a shallower match search;
//   9    CompressStreamBest: the optimal parse, the smallest stream.
//
// Unlike the compressors themselves, CompressStreamAtLevel allocates the work area of the
// level's compressor for the call (and frees it before it returns).
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima {

inline constexpr uint32_t LEVEL_LOWEST = 1;
inline constexpr uint32_t LEVEL_DEFAULT = 6;
inline constexpr uint32_t LEVEL_HIGHEST = 9;

// Whether the level's compressor can choose the mode and dictionary size itself (levels 7 to
// 9 take BEST_MODE_AUTO and BEST_DICT_AUTO; the others need them given).
inline bool LevelChoosesItself(uint32_t level) { return level >= 7; }

// A level's result beside the engine's: its work area could not be allocated.
inline constexpr uint32_t LEVEL_NO_WORK_AREA = 0xFFFFFFFFu;

// Writes the whole stream of the input at `level` (LEVEL_LOWEST to LEVEL_HIGHEST; one below is
// taken as the lowest, one above as the highest). threads is used by the default level only (1: CompressStream; otherwise CompressStreamParallel, 0 one per core).
// Returns the compressor's result, or LEVEL_NO_WORK_AREA when no work area could be had (then
// neither function was called).
uint32_t CompressStreamAtLevel(ReadFunc read_fn, WriteFunc write_fn, void* user_param,
                               const uint32_t* mode, const uint32_t* dict_size, uint32_t level,
                               uint32_t threads);

}  // namespace brima
