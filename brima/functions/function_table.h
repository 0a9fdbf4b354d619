// SPDX-License-Identifier: MIT
// BRIMA's REXX functions, listed once, in the order in which the load and drop functions walk
// them. The list gives the function table (the names registered with the interpreter, each as
// the entry of the same name in module "BRIMA") and the declarations of the entry points, so a
// definition whose name or form differs from its row does not compile. Each definition exports
// its function under the name and, next to it, under the name in capitals (REXX_ENTRY_ALIAS);
// nothing else leaves the library (exports.map hides every C++ symbol).
#pragma once

#include <array>

#include "rexx/rexx_api.h"

#define BRIMA_FUNCTION_TABLE(ROW) \
    ROW(SysLoadCMPFuncs)          \
    ROW(SysDropCMPFuncs)          \
    ROW(PKCompressFile)           \
    ROW(PKDecompressFile)

#define BRIMA_DECLARE_ENTRY(name) REXX_ENTRY APIRET name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);
BRIMA_FUNCTION_TABLE(BRIMA_DECLARE_ENTRY)
#undef BRIMA_DECLARE_ENTRY

namespace brima {

inline constexpr const char* MODULE_NAME = "BRIMA";

#define BRIMA_NAME_TEXT(name) #name,
inline constexpr std::array FUNCTION_TABLE = {BRIMA_FUNCTION_TABLE(BRIMA_NAME_TEXT)};
#undef BRIMA_NAME_TEXT

}  // namespace brima
