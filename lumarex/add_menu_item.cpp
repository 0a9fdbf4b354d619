// LUMARExAddMenuItem(menu title, item text, macro [, anything]): registers one menu item.
//
// The hook attempt comes before every check, so even an incorrect call hooks the server
// window once there is one. The first three arguments must be given and not empty; the
// fourth is accepted whatever it holds. An incorrect call leaves the result untouched.
#include "lumarex/lumarex_functions.h"
#include "lumarex/menu_registry.h"
#include "lumarex/result_flag.h"
#include "lumarex/server_hook.h"

namespace {

constexpr ULONG FEWEST_ARGUMENTS = 3;
constexpr ULONG MOST_ARGUMENTS = 4;

}  // namespace

REXX_ENTRY APIRET LUMARExAddMenuItem(PCSZ, ULONG argc, PRXSTRING argv, PCSZ,
                                     PRXSTRING result) noexcept {
    lumarex::HookServerWindow();
    if (argc < FEWEST_ARGUMENTS || argc > MOST_ARGUMENTS) return rexx::INCORRECT_CALL;
    const rexx::Arg title = rexx::GetArg(argc, argv, 0);
    const rexx::Arg text = rexx::GetArg(argc, argv, 1);
    const rexx::Arg macro = rexx::GetArg(argc, argv, 2);
    for (const rexx::Arg& required : {title, text, macro})
        if (required.empty()) return rexx::INCORRECT_CALL;
    lumarex::SetResultFlag(result, lumarex::AddMenuEntry(title.view(), text.view(), macro.view()));
    return rexx::VALID_CALL;
}
