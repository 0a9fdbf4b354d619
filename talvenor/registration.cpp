// TALVENOR's function table and the two functions that register and drop it.
//
// The interpreter resolves each registered entry name (the mixed-case function name) in module
// "TALVENOR", which it loads as libtalvenor.so; every function is also exported under its name
// in capitals. Registration results are not examined: a name already registered, or one already
// gone, changes nothing.
#include <array>

#include "rexx/rexx_api.h"

namespace {

constexpr const char* MODULE_NAME = "TALVENOR";
// Registering and dropping both walk the table in this order.
constexpr std::array<const char*, 5> FUNCTION_TABLE = {
    "SysLoadUUFuncs", "SysDropUUFuncs", "UUEncode", "UUDecode", "UURemoveFile"};

}  // namespace

REXX_ENTRY APIRET SysLoadUUFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::LoadFunctionTable(argc, result, MODULE_NAME, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysLoadUUFuncs, SYSLOADUUFUNCS);

REXX_ENTRY APIRET SysDropUUFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::DropFunctionTable(argc, result, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysDropUUFuncs, SYSDROPUUFUNCS);
