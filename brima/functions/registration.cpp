// SPDX-License-Identifier: MIT
// SysLoadCMPFuncs and SysDropCMPFuncs: register and drop every function of the table
// (function_table.h), themselves included.
//
// The interpreter resolves each registered entry name (the mixed-case function name) in module
// "BRIMA". Registration results are not examined: a name already registered, or one already
// gone, changes nothing.
#include "brima/functions/function_table.h"

using brima::FUNCTION_TABLE;

REXX_ENTRY APIRET SysLoadCMPFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::LoadFunctionTable(argc, result, brima::MODULE_NAME, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysLoadCMPFuncs, SYSLOADCMPFUNCS);

REXX_ENTRY APIRET SysDropCMPFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
    return rexx::DropFunctionTable(argc, result, FUNCTION_TABLE);
}
REXX_ENTRY_ALIAS(SysDropCMPFuncs, SYSDROPCMPFUNCS);
