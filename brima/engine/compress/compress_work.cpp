// SPDX-License-Identifier: MIT
// The compressors' work areas for callers that do not see their layouts.
#include <new>

#include "brima/engine/compress/compress_best.h"
#include "brima/engine/compress/compress_work.h"

namespace brima {

size_t CompressWorkSize() { return sizeof(CompressWork); }
CompressWork* CreateCompressWork() { return new (std::nothrow) CompressWork; }
void DestroyCompressWork(CompressWork* work) { delete work; }

size_t CompressBestWorkSize() { return sizeof(CompressBestWork); }
CompressBestWork* CreateCompressBestWork() { return new (std::nothrow) CompressBestWork; }
void DestroyCompressBestWork(CompressBestWork* work) { delete work; }

void CompressBestChoice(const CompressBestWork* work, uint32_t* mode, uint32_t* dict_size) {
    *mode = work->chosen_mode;
    *dict_size = work->chosen_dict_size;
}

}  // namespace brima
