// The host functions' REXX entry points: one table of names, request kinds and argument
// counts, and one entry point per kind built from it.
#include "host/host_functions.h"

#include <array>

#include "host/window_service.h"
#include "rexx/process_functions.h"
#include "rexx/rexx_api.h"

namespace host {

namespace {

struct HostFunctionRow {
    const char* name;
    WindowRequestKind kind;
    ULONG arguments;  // the window (or the file name for OPEN_FILE), then a text when 2
};

constexpr std::array<HostFunctionRow, 7> HOST_FUNCTIONS = {{
    {"LumarQueryText", WindowRequestKind::QUERY_TEXT, 1},
    {"LumarSetText", WindowRequestKind::SET_TEXT, 2},
    {"LumarInsertText", WindowRequestKind::INSERT_TEXT, 2},
    {"LumarQuerySelection", WindowRequestKind::QUERY_SELECTION, 1},
    {"LumarQueryFile", WindowRequestKind::QUERY_FILE, 1},
    {"LumarSetStatus", WindowRequestKind::SET_STATUS, 2},
    {"LumarOpenFile", WindowRequestKind::OPEN_FILE, 1},
}};

constexpr const char* DONE_RESULT = "0";

// The request a call asks for, or false for an incorrect call.
bool RequestFromCall(const HostFunctionRow& row, ULONG argc, PRXSTRING argv, WindowRequest& request) {
    if (argc != row.arguments) return false;
    const rexx::Arg first = rexx::GetArg(argc, argv, 0);
    if (first.omitted()) return false;
    request.kind = row.kind;
    if (row.kind == WindowRequestKind::OPEN_FILE) {
        if (first.empty()) return false;
        request.text.assign(first.view());
        return true;
    }
    if (!FrameFromWindowText(first.view(), request.frame)) return false;
    if (row.arguments == 2) {
        const rexx::Arg text = rexx::GetArg(argc, argv, 1);
        if (text.omitted()) return false;
        request.text.assign(text.view());
    }
    return true;
}

// The result text of an answered request, or false when the call was incorrect.
bool ResultOf(const WindowRequest& request, WindowAnswer answer, std::string& result) {
    if (request.kind == WindowRequestKind::OPEN_FILE) {
        if (answer == WindowAnswer::NO_WINDOW) return false;
        result = answer == WindowAnswer::DONE ? WindowText(request.opened) : std::string();
        return true;
    }
    if (answer != WindowAnswer::DONE) return false;
    switch (request.kind) {
        case WindowRequestKind::QUERY_TEXT:
        case WindowRequestKind::QUERY_SELECTION:
        case WindowRequestKind::QUERY_FILE:
            result = request.text;
            return true;
        default:
            result = DONE_RESULT;
            return true;
    }
}

template <std::size_t ROW>
APIRET APIENTRY HostFunction(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) noexcept {
    try {
        WindowRequest request;
        request.kind = HOST_FUNCTIONS[ROW].kind;
        if (!RequestFromCall(HOST_FUNCTIONS[ROW], argc, argv, request)) return rexx::INCORRECT_CALL;
        const WindowAnswer answer = AskWindows(request);
        std::string text;
        if (!ResultOf(request, answer, text)) return rexx::INCORRECT_CALL;
        return rexx::SetResult(result, text) ? rexx::VALID_CALL : rexx::INCORRECT_CALL;
    } catch (...) {  // no memory for a text
        return rexx::INCORRECT_CALL;
    }
}

template <std::size_t... ROWS>
constexpr std::array<RexxFunctionHandler*, sizeof...(ROWS)> EntriesFor(std::index_sequence<ROWS...>) {
    return {&HostFunction<ROWS>...};
}

constexpr auto ENTRIES = EntriesFor(std::make_index_sequence<HOST_FUNCTIONS.size()>());

}  // namespace

void OfferHostFunctions() {
    for (std::size_t i = 0; i < HOST_FUNCTIONS.size(); ++i)
        rexx::RegisterProcessFunction(HOST_FUNCTIONS[i].name, ENTRIES[i]);
}

}  // namespace host
