// CompressStreamAtLevel (brima_engine.h): the work area of the level's compressor, and the call.
#include <memory>
#include <new>

#include "brima/engine/brima_engine.h"
#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_fast.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {
namespace {

template <typename Work>
std::unique_ptr<Work> NewWork() {
    return std::unique_ptr<Work>(new (std::nothrow) Work);
}

}  // namespace

uint32_t CompressStreamAtLevel(ReadFunc read_fn, WriteFunc write_fn, void* user_param,
                               const uint32_t* mode, const uint32_t* dict_size, uint32_t level,
                               uint32_t threads) {
    if (level < LEVEL_DEFAULT) {
        auto work = NewWork<CompressFastWork>();
        if (!work) return LEVEL_NO_WORK_AREA;
        return CompressStreamFast(read_fn, write_fn, work.get(), user_param, mode, dict_size,
                                  level);
    }
    if (level > LEVEL_DEFAULT) {
        auto work = NewWork<CompressBestWork>();
        if (!work) return LEVEL_NO_WORK_AREA;
        return CompressStreamBestLevel(read_fn, write_fn, work.get(), user_param, mode,
                                       dict_size, level);
    }
    auto work = NewWork<CompressWork>();
    if (!work) return LEVEL_NO_WORK_AREA;
    if (threads != 1)
        return CompressStreamParallel(read_fn, write_fn, work.get(), user_param, mode,
                                      dict_size, threads);
    return CompressStream(read_fn, write_fn, work.get(), user_param, mode, dict_size);
}

}  // namespace brima
