// The REXX functions of LUMAREX, in the order of its function table, and that table: the
// names under which they are registered with the interpreter, as entry points inside this
// process, and exported from the library (exports.map lists the same names in the same order).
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

}  // namespace lumarex
