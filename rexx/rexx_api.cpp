// SPDX-License-Identifier: MIT
// Result strings, variable setting and function registration over the interpreter's SAA calls.
#include "rexx/rexx_api.h"

#include <cstring>

namespace rexx {

bool SetResult(PRXSTRING result, std::string_view text) {
    if (result == nullptr) return false;
    if (result->strptr == nullptr || result->strlength < text.size()) {
        // The interpreter frees a replaced result buffer with its own allocator.
        auto* fresh = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(text.size() + 1)));
        if (fresh == nullptr) return false;
        result->strptr = fresh;
    }
    if (!text.empty()) std::memcpy(result->strptr, text.data(), text.size());
    result->strlength = static_cast<ULONG>(text.size());
    return true;
}

ULONG SetVariable(std::string_view name, std::string_view value) {
    SHVBLOCK block{};
    block.shvnext = nullptr;
    // The interpreter only reads the name and the value of a set request.
    block.shvname.strptr = const_cast<char*>(name.data());
    block.shvname.strlength = static_cast<ULONG>(name.size());
    block.shvnamelen = static_cast<ULONG>(name.size());
    block.shvvalue.strptr = const_cast<char*>(value.data());
    block.shvvalue.strlength = static_cast<ULONG>(value.size());
    block.shvvaluelen = static_cast<ULONG>(value.size());
    block.shvcode = RXSHV_SET;
    block.shvret = 0;
    return RexxVariablePool(&block);
}

APIRET LoadFunctionTable(ULONG argc, PRXSTRING result, const char* module,
                         std::span<const char* const> names) {
    if (result) result->strlength = 0;
    if (argc > 0) return INCORRECT_CALL;
    for (const char* name : names) RexxRegisterFunctionDll(name, module, name);
    return VALID_CALL;
}

APIRET DropFunctionTable(ULONG argc, PRXSTRING result, std::span<const char* const> names) {
    if (argc > 0) return INCORRECT_CALL;
    if (result) result->strlength = 0;
    for (const char* name : names) RexxDeregisterFunction(name);
    return VALID_CALL;
}

}  // namespace rexx
