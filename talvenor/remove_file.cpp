// SPDX-License-Identifier: MIT
// UURemoveFile(name): deletes one file.
//
// Exactly one argument, not omitted; otherwise an incorrect call. The removal is unlink(), the
// platform's file removal: it deletes a file (or a symbolic link), never a directory. Every
// failure gives "-1" and no message: a missing file, denied access, an empty name, a name the
// file system cannot hold (too long, or holding a NUL).
#include <climits>
#include <cstring>
#include <unistd.h>

#include "talvenor/call_support.h"
#include "talvenor/function_table.h"

namespace {

// Room for the longest path the platform accepts, and its NUL.
constexpr std::size_t REMOVE_NAME_BUFFER_SIZE = PATH_MAX;

bool RemoveNamedFile(std::string_view name) {
    if (name.empty() || name.size() >= REMOVE_NAME_BUFFER_SIZE ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    char path[REMOVE_NAME_BUFFER_SIZE];
    std::memcpy(path, name.data(), name.size());
    path[name.size()] = '\0';
    return unlink(path) == 0;
}

}  // namespace

REXX_ENTRY APIRET UURemoveFile(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    using namespace talvenor;
    if (argc != 1) return rexx::INCORRECT_CALL;
    const rexx::Arg name = rexx::GetArg(argc, argv, 0);
    if (name.omitted()) return rexx::INCORRECT_CALL;
    return rexx::Answer(result, RemoveNamedFile(name.view()) ? RESULT_OK : RESULT_NOT_REMOVED);
}
REXX_ENTRY_ALIAS(UURemoveFile, UUREMOVEFILE);
