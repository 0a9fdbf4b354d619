// LUMARExLoadFuncs and LUMARExDropFuncs: registering and dropping the function table.
//
// Registration results are not examined: a name already registered stays as it was, and a
// name already gone stays gone. Dropping leaves the registry, the counters and the hook as
// they are; items already in menus keep running their macros, and items added after the
// functions are registered again continue the same ids. The names are process functions, so
// they resolve in every program our code starts on any thread, and a drop takes them away
// from all of those.
#include "lumarex/lumarex_functions.h"
#include "lumarex/server_hook.h"

REXX_ENTRY APIRET LUMARExLoadFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    const APIRET rc = rexx::LoadProcessFunctionTable(argc, result, lumarex::FUNCTION_TABLE);
    if (rc == rexx::VALID_CALL) lumarex::HookServerWindow();
    return rc;
}

REXX_ENTRY APIRET LUMARExDropFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    return rexx::DropProcessFunctionTable(argc, result, lumarex::FUNCTION_TABLE);
}
