// SPDX-License-Identifier: MIT
// SysLoadUUFuncs and SysDropUUFuncs: register and drop every function of the table
// (function_table.h), themselves included.
//
// The interpreter resolves each registered entry name (the mixed-case function name) in module
// "TALVENOR", which it loads as libtalvenor.so. Registration results are not examined: a name
// already registered, or one already gone, changes nothing.
#include "talvenor/function_table.h"

using talvenor::FUNCTION_TABLE;

REXX_ENTRY APIRET SysLoadUUFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::LoadFunctionTable(argc, result, talvenor::MODULE_NAME, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysLoadUUFuncs, SYSLOADUUFUNCS);

REXX_ENTRY APIRET SysDropUUFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::DropFunctionTable(argc, result, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysDropUUFuncs, SYSDROPUUFUNCS);
