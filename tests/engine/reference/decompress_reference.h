// Test-only reference decompressor, written plainly step by step (see the .cpp).
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima::reference {

uint32_t DecompressStream(ReadFunc read_fn, WriteFunc write_fn, DecompressWork* work,
                          void* user_param);

}  // namespace brima::reference
