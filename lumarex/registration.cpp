// LUMARExLoadFuncs and LUMARExDropFuncs: registering and dropping the function table.
//
// Registration results are not examined: a name already registered stays as it was, and a
// name already gone stays gone. Dropping leaves the registry, the counters and the hook as
// they are; items already in menus keep running their macros, and items added after the
// functions are registered again continue the same ids. The interpreter keeps registrations
// per thread, so a REXX program on another thread (a macro, say) registers them for itself.
#include "lumarex/lumarex_functions.h"
#include "lumarex/server_hook.h"

REXX_ENTRY APIRET LUMARExLoadFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    if (result != nullptr) result->strlength = 0;
    if (argc > 0) return rexx::INCORRECT_CALL;
    for (const auto& row : lumarex::FUNCTION_TABLE) RexxRegisterFunctionExe(row.name, row.entry);
    lumarex::HookServerWindow();
    return rexx::VALID_CALL;
}

REXX_ENTRY APIRET LUMARExDropFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    if (result != nullptr) result->strlength = 0;
    if (argc > 0) return rexx::INCORRECT_CALL;
    for (const auto& row : lumarex::FUNCTION_TABLE) RexxDeregisterFunction(row.name);
    return rexx::VALID_CALL;
}
