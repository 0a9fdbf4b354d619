// SPDX-License-Identifier: MIT
// Preloaded into brima by the exit-status tests to make the engine's work area unobtainable:
// the nothrow operator new refuses exactly the sizes of CompressWork and DecompressWork and
// serves every other request from malloc, so the run gets as far as the allocation and must
// then report "no memory" (exit status 22) and release what it holds.
#include <cstdlib>
#include <new>

#include "brima/engine/brima_engine.h"

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size == brima::CompressWorkSize() || size == brima::DecompressWorkSize()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
