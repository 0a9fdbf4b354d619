// The ways Crc32Update can fold bytes into the register. Each gives exactly the register of
// the byte-wise definition in crc32.h; Crc32Update picks the fastest one the processor can
// run, once, at run time. They are named here so the tests can pin every one of them, on
// whatever processor the tests run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brima {

// One table lookup per byte: the definition itself.
uint32_t Crc32UpdateByTable(const uint8_t* bytes, std::size_t count, uint32_t crc);
// Sixteen bytes per step over sixteen tables; runs anywhere.
uint32_t Crc32UpdateBySlicing(const uint8_t* bytes, std::size_t count, uint32_t crc);
// True when the processor has carry-less multiplication (PCLMULQDQ with SSE4.1).
bool Crc32FoldingAvailable();
// Carry-less multiplication over whole 16-byte blocks, slicing for the rest. Only to be
// called when Crc32FoldingAvailable(); elsewhere it falls back to slicing.
uint32_t Crc32UpdateByFolding(const uint8_t* bytes, std::size_t count, uint32_t crc);

}  // namespace brima
