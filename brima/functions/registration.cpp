// BRIMA's function table and the two functions that register and drop it.
//
// The interpreter resolves each registered entry name (the mixed-case function name) in module
// "BRIMA"; every function is also exported under its name in capitals. Registration results are
// not examined: a name already registered, or one already gone, changes nothing.
#include <array>

#include "rexx/rexx_api.h"

namespace {

constexpr const char* MODULE_NAME = "BRIMA";
constexpr std::array<const char*, 4> FUNCTION_TABLE = {
    "SysLoadCMPFuncs", "SysDropCMPFuncs", "PKCompressFile", "PKDecompressFile"};

}  // namespace

REXX_ENTRY APIRET SysLoadCMPFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::LoadFunctionTable(argc, result, MODULE_NAME, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysLoadCMPFuncs, SYSLOADCMPFUNCS);

REXX_ENTRY APIRET SysDropCMPFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::DropFunctionTable(argc, result, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysDropCMPFuncs, SYSDROPCMPFUNCS);
