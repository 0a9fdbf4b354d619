// SPDX-License-Identifier: MIT
// The decompressor's work area for callers that do not see its layout.
#include <new>

#include "brima/engine/decompress/decompress_work.h"

namespace brima {

size_t DecompressWorkSize() { return sizeof(DecompressWork); }
DecompressWork* CreateDecompressWork() { return new (std::nothrow) DecompressWork; }
void DestroyDecompressWork(DecompressWork* work) { delete work; }

}  // namespace brima
