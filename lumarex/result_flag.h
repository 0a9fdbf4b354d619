// The result string of LUMARExAddMenuItem: "1" or "0", written into the interpreter's buffer
// when it has room for RESULT_BUFFER_BYTES, else into a buffer from DosAllocMem, which the
// interpreter then owns and frees.
#pragma once

#include "rexx/rexx_api.h"

namespace lumarex {

inline constexpr ULONG RESULT_BUFFER_BYTES = 21;

// Gives the result a buffer of at least RESULT_BUFFER_BYTES, cleared, with strlength
// RESULT_BUFFER_BYTES - 1. False when there is no result or no buffer could be had.
bool EnsureResultBuffer(PRXSTRING result);

// Writes "1" (flag non-zero) or "0" with its NUL, length 1; writes nothing when no buffer.
void SetResultFlag(PRXSTRING result, int flag);

}  // namespace lumarex
