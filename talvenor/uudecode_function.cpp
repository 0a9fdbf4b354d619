// SPDX-License-Identifier: MIT
// UUDecode(source): the REXX side of DecodeFile.
//
// Exactly one argument, not omitted, at most MAX_NAME_CHARS characters without a NUL; anything
// else is an incorrect call and nothing is opened. Result "0" when a file was decoded, else "1".
#include "talvenor/decode_file.h"
#include "talvenor/function_table.h"

REXX_ENTRY APIRET UUDecode(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    using namespace talvenor;
    if (argc != 1) return rexx::INCORRECT_CALL;
    NameBuffer source;
    if (!CopyNameArgument(rexx::GetArg(argc, argv, 0), &source)) return rexx::INCORRECT_CALL;
    return rexx::Answer(result, DecodeFile(source) == 0 ? RESULT_OK : RESULT_FAILED);
}
REXX_ENTRY_ALIAS(UUDecode, UUDECODE);
