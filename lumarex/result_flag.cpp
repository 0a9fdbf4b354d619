// Result buffer and flag for LUMARExAddMenuItem.
#include "lumarex/result_flag.h"

#include <cstring>

#include "platform/dos.h"

namespace lumarex {

namespace {

constexpr ULONG RESULT_BUFFER_FLAGS = PAG_COMMIT | PAG_READ | PAG_WRITE;

}  // namespace

bool EnsureResultBuffer(PRXSTRING result) {
    if (result == nullptr) return false;
    // On entry strlength is read as the buffer's capacity: 21 or more keeps the interpreter's
    // buffer, 20 gets a fresh one.
    if (result->strptr == nullptr || result->strlength < RESULT_BUFFER_BYTES) {
        PVOID fresh = nullptr;
        if (DosAllocMem(&fresh, RESULT_BUFFER_BYTES, RESULT_BUFFER_FLAGS) != NO_ERROR) return false;
        result->strptr = static_cast<char*>(fresh);
    }
    std::memset(result->strptr, 0, RESULT_BUFFER_BYTES);
    // From here strlength is a text length, 20, and no longer the capacity tested above.
    result->strlength = RESULT_BUFFER_BYTES - 1;
    return true;
}

void SetResultFlag(PRXSTRING result, int flag) {
    if (!EnsureResultBuffer(result)) return;
    // Two bytes take the digit and the literal's own NUL.
    std::memcpy(result->strptr, flag != 0 ? "1" : "0", 2);
    result->strlength = 1;
}

}  // namespace lumarex
