// SPDX-License-Identifier: MIT
// LUMARExLoadFuncs, LUMARExDropFuncs and LUMARExAddMenuItem, and the add function's result.
//
// Load and drop register and drop the function table as process functions; their results
// are not examined, so a name already registered stays as it was and a name already gone
// stays gone. Dropping leaves the registry, the ids and the hook as they are: items already
// in menus keep running their macros, and items added after the functions are registered
// again continue the same ids.
//
// The add function makes its hook attempt before every check, so even an incorrect call
// hooks the server window once there is one. The first three arguments must hold text: an
// omitted or empty one, or one whose first character is a NUL (the registry keeps a text up to
// its first NUL, so that one would be kept empty), is an incorrect call; the fourth is accepted
// whatever it holds. An incorrect call leaves the result untouched. A registered item goes at
// once into every editor frame that is open (frame_menus.h).
#include "lumarex/rexx_functions.h"

#include <cstring>

#include "lumarex/frame_menus.h"
#include "lumarex/hooks.h"
#include "lumarex/registry.h"
#include "platform/dos.h"

namespace lumarex {

namespace {

constexpr ULONG FEWEST_ADD_ARGUMENTS = 3;
constexpr ULONG MOST_ADD_ARGUMENTS = 4;
constexpr ULONG RESULT_BUFFER_FLAGS = PAG_COMMIT | PAG_READ | PAG_WRITE;

// Omitted, empty, or empty once cut at its first NUL.
bool HoldsNoText(const rexx::Arg& argument) { return argument.first() == '\0'; }

}  // namespace

bool EnsureResultBuffer(PRXSTRING result) {
    if (result == nullptr) return false;
    if (result->strptr == nullptr || result->strlength < RESULT_BUFFER_BYTES) {
        PVOID fresh = nullptr;
        if (DosAllocMem(&fresh, RESULT_BUFFER_BYTES, RESULT_BUFFER_FLAGS) != NO_ERROR) return false;
        result->strptr = static_cast<char*>(fresh);
    }
    std::memset(result->strptr, 0, RESULT_BUFFER_BYTES);
    result->strlength = RESULT_BUFFER_BYTES - 1;
    return true;
}

void SetResultFlag(PRXSTRING result, int flag) {
    if (!EnsureResultBuffer(result)) return;
    std::memcpy(result->strptr, flag != 0 ? "1" : "0", 2);
    result->strlength = 1;
}

}  // namespace lumarex

REXX_ENTRY APIRET LUMARExLoadFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    const APIRET rc = rexx::LoadProcessFunctionTable(argc, result, lumarex::FUNCTION_TABLE);
    if (rc == rexx::VALID_CALL) lumarex::HookServerWindow();
    return rc;
}

REXX_ENTRY APIRET LUMARExDropFuncs(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) noexcept {
    return rexx::DropProcessFunctionTable(argc, result, lumarex::FUNCTION_TABLE);
}

REXX_ENTRY APIRET LUMARExAddMenuItem(PCSZ, ULONG argc, PRXSTRING argv, PCSZ,
                                     PRXSTRING result) noexcept {
    lumarex::HookServerWindow();
    if (argc < lumarex::FEWEST_ADD_ARGUMENTS || argc > lumarex::MOST_ADD_ARGUMENTS)
        return rexx::INCORRECT_CALL;
    const rexx::Arg title = rexx::GetArg(argc, argv, 0);
    const rexx::Arg text = rexx::GetArg(argc, argv, 1);
    const rexx::Arg macro = rexx::GetArg(argc, argv, 2);
    for (const rexx::Arg& required : {title, text, macro})
        if (lumarex::HoldsNoText(required)) return rexx::INCORRECT_CALL;
    const int added = lumarex::AddMenuEntry(title.view(), text.view(), macro.view());
    lumarex::SetResultFlag(result, added);
    if (added != 0) lumarex::AddNewItemsToOpenFrames();
    return rexx::VALID_CALL;
}
