// Test-only reference compressor: the plain, byte-at-a-time form of the compressor (see the
// .cpp), against which the engine's fast CompressStream is pinned stream for stream and call
// for call.
#pragma once

#include <cstdint>

#include "brima/engine/brima_engine.h"

namespace brima::reference {

uint32_t CompressStream(ReadFunc read_fn, WriteFunc write_fn, CompressWork* work,
                        void* user_param, const uint32_t* mode, const uint32_t* dict_size);

// The reference's own index and match search, for checking it against the definition too.
void BuildPositionIndex(CompressWork* work, uint32_t start, uint32_t last);
uint32_t FindMatch(CompressWork* work, uint32_t pos);

}  // namespace brima::reference
