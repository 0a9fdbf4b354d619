// SPDX-License-Identifier: MIT
// The REXX functions of LUMAREX, in the order of its function table, and that table: the
// names under which they are registered with the interpreter, as process functions (entry
// points inside this process that programs on every thread see), and exported from the
// library (exports.map lists the same names in the same order).
//
// LUMARExAddMenuItem's result is "1" or "0", written into the interpreter's buffer when it
// has room for RESULT_BUFFER_BYTES, else into a buffer from DosAllocMem, which the
// interpreter then owns and frees.
#pragma once

#include <array>

#include "rexx/process_functions.h"

REXX_ENTRY APIRET LUMARExLoadFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept;
REXX_ENTRY APIRET LUMARExDropFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept;
REXX_ENTRY APIRET LUMARExAddMenuItem(PCSZ, ULONG argc, PRXSTRING argv, PCSZ,
                                     PRXSTRING result) noexcept;

namespace lumarex {

inline constexpr std::array<rexx::ProcessFunction, 3> FUNCTION_TABLE = {{
    {"LUMARExLoadFuncs", LUMARExLoadFuncs},
    {"LUMARExDropFuncs", LUMARExDropFuncs},
    {"LUMARExAddMenuItem", LUMARExAddMenuItem},
}};

inline constexpr ULONG RESULT_BUFFER_BYTES = 21;

// Gives the result a buffer of at least RESULT_BUFFER_BYTES, cleared, with strlength
// RESULT_BUFFER_BYTES - 1. False when there is no result or no buffer could be had.
bool EnsureResultBuffer(PRXSTRING result);

// Writes "1" (flag non-zero) or "0" with its NUL, length 1; writes nothing when no buffer.
void SetResultFlag(PRXSTRING result, int flag);

}  // namespace lumarex
