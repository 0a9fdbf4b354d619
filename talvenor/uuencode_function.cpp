// SPDX-License-Identifier: MIT
// UUEncode(source, remote name, destination): the REXX side of EncodeFile.
//
// Exactly three arguments, none omitted, each at most MAX_NAME_CHARS characters without a NUL,
// and a remote name that UUDecode takes back unchanged (CheckName accepts it); anything else
// is an incorrect call and nothing is opened. Result "0" when the text was written, else "1".
#include "talvenor/encode_file.h"
#include "talvenor/function_table.h"

REXX_ENTRY APIRET UUEncode(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    using namespace talvenor;
    if (argc != 3) return rexx::INCORRECT_CALL;
    EncodeNames names;
    if (!CopyNameArgument(rexx::GetArg(argc, argv, 0), &names.source) ||
        !CopyNameArgument(rexx::GetArg(argc, argv, 1), &names.remote_name) ||
        !CopyNameArgument(rexx::GetArg(argc, argv, 2), &names.output) ||
        CheckName(names.remote_name.view()) != NameCheck::ACCEPTED) {
        return rexx::INCORRECT_CALL;
    }
    return rexx::Answer(result, EncodeFile(names) == 0 ? RESULT_OK : RESULT_FAILED);
}
REXX_ENTRY_ALIAS(UUEncode, UUENCODE);
