// SPDX-License-Identifier: MIT
// DosAllocMem and DosFreeMem over the REXX interpreter's allocator, so that a block can pass
// between this code and the interpreter in either direction and be freed by the other side.
// The blocks are ordinary heap memory: committed at once and readable and writable whatever
// the flags. The flags are checked all the same (only known flags, at least one kind of
// access), so a caller that would be refused elsewhere is refused here too.
#include "platform/dos.h"
#include "rexx/rexx_api.h"

namespace {

constexpr ULONG KNOWN_FLAGS =
    PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_GUARD | PAG_COMMIT | OBJ_TILE;
constexpr ULONG ACCESS_FLAGS = PAG_READ | PAG_WRITE | PAG_EXECUTE;

}  // namespace

extern "C" {

APIRET APIENTRY DosAllocMem(PPVOID block, ULONG bytes, ULONG flags) {
    if (block == nullptr || bytes == 0 || (flags & ~KNOWN_FLAGS) != 0 ||
        (flags & ACCESS_FLAGS) == 0)
        return ERROR_INVALID_PARAMETER;
    *block = RexxAllocateMemory(bytes);
    return *block != nullptr ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

APIRET APIENTRY DosFreeMem(PVOID block) {
    if (block == nullptr) return ERROR_INVALID_ADDRESS;
    RexxFreeMemory(block);
    return NO_ERROR;
}

}  // extern "C"
