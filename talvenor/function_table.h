// SPDX-License-Identifier: MIT
// TALVENOR's REXX functions, listed once, in the order in which the load and drop functions
// walk them. The list gives the function table (the names registered with the interpreter, each
// as the entry of the same name in module "TALVENOR") and the declarations of the entry points,
// so a definition whose name or form differs from its row does not compile. Each definition
// exports its function under the name and, next to it, under the name in capitals
// (REXX_ENTRY_ALIAS); nothing else leaves the library (exports.map hides every C++ symbol).
#pragma once

#include <array>

#include "rexx/rexx_api.h"

#define TALVENOR_FUNCTION_TABLE(ROW) \
    ROW(SysLoadUUFuncs)              \
    ROW(SysDropUUFuncs)              \
    ROW(UUEncode)                    \
    ROW(UUDecode)                    \
    ROW(UURemoveFile)

TALVENOR_FUNCTION_TABLE(REXX_DECLARE_ENTRY)

namespace talvenor {

inline constexpr const char* MODULE_NAME = "TALVENOR";
inline constexpr std::array FUNCTION_TABLE = {TALVENOR_FUNCTION_TABLE(REXX_FUNCTION_NAME)};

}  // namespace talvenor
