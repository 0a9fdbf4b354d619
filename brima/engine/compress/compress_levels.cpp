// SPDX-License-Identifier: MIT
// CompressStreamAtLevel and the level work areas (brima_engine.h): the work area of the
// level's compressor, and the call.
#include <memory>
#include <new>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_fast.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

// One of the three is set, for the level's compressor.
struct LevelWork {
    // Handed on with each call to the fast and best compressors, which take the level as an
    // argument; the normal one is not passed it.
    uint32_t level;
    std::unique_ptr<CompressFastWork> fast;
    std::unique_ptr<CompressWork> normal;
    std::unique_ptr<CompressBestWork> best;
};

namespace {

// Plain `new Work`, without parentheses, leaves arrays such as the window and heads of
// CompressFastWork unset instead of zeroing them, so nothing may count on zeros there. Gives false
// when memory runs out, with the area left null.
template <typename Work>
bool Allocate(std::unique_ptr<Work>* area) {
    area->reset(new (std::nothrow) Work);
    return *area != nullptr;
}

}  // namespace

void DestroyWork::operator()(LevelWork* work) const { DestroyLevelWork(work); }

LevelWork* CreateLevelWork(uint32_t level) {
    std::unique_ptr<LevelWork> work(new (std::nothrow) LevelWork{level, {}, {}, {}});
    if (!work) return nullptr;
    const bool ready = level < LEVEL_DEFAULT   ? Allocate(&work->fast)
                       : level > LEVEL_DEFAULT ? Allocate(&work->best)
                                               : Allocate(&work->normal);
    // On failure `work` still owns the LevelWork and frees it on return; on success the caller
    // owns it and ends it with DestroyLevelWork.
    return ready ? work.release() : nullptr;
}

void DestroyLevelWork(LevelWork* work) { delete work; }

// The area that is set picks the compressor, so the level is fixed once the work area is created.
// `threads` counts only for the normal compressor; the other two ignore it.
uint32_t CompressStreamAtLevelWith(ReadFunc read_fn, WriteFunc write_fn, LevelWork* work,
                                   void* user_param, const uint32_t* mode,
                                   const uint32_t* dict_size, uint32_t threads) {
    if (work->fast)
        return CompressStreamFast(read_fn, write_fn, work->fast.get(), user_param, mode, dict_size,
                                  work->level);
    if (work->best)
        return CompressStreamBestLevel(read_fn, write_fn, work->best.get(), user_param, mode,
                                       dict_size, work->level);
    // Only exactly 1 stays on the serial path: 0 goes to CompressStreamParallel too.
    if (threads != 1)
        return CompressStreamParallel(read_fn, write_fn, work->normal.get(), user_param, mode,
                                      dict_size, threads);
    return CompressStream(read_fn, write_fn, work->normal.get(), user_param, mode, dict_size);
}

uint32_t CompressStreamAtLevel(ReadFunc read_fn, WriteFunc write_fn, void* user_param,
                               const uint32_t* mode, const uint32_t* dict_size, uint32_t level,
                               uint32_t threads) {
    const WorkPtr<LevelWork> work(CreateLevelWork(level));
    // Returned before read_fn or write_fn has been called, so no input is consumed.
    if (!work) return LEVEL_NO_WORK_AREA;
    return CompressStreamAtLevelWith(read_fn, write_fn, work.get(), user_param, mode, dict_size,
                                     threads);
}

}  // namespace brima
