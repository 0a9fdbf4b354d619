// SPDX-License-Identifier: MIT
// The host functions' REXX entry points: one table of names, request kinds, what the first
// argument names, what the result is and argument counts, and one entry point per row built
// from it.
#include "host/host_functions.h"

#include <array>

#include "host/window_service.h"
#include "rexx/process_functions.h"
#include "rexx/rexx_api.h"

namespace host {

namespace {

// The result text of a call that was answered.
enum class HostResult {
    DONE,         // "0"; any answer but DONE is an incorrect call
    TEXT,         // the request's text out; any answer but DONE is an incorrect call
    OPENED_FILE,  // the new window's text, "" when the file was refused
};

struct HostFunctionRow {
    const char* name;
    WindowRequestKind kind;
    RequestTarget target;  // the first argument: a window text, or a file name (not empty)
    HostResult result;
    ULONG arguments;  // the first argument, then a text when 2
};

constexpr std::array<HostFunctionRow, 7> HOST_FUNCTIONS = {{
    {"LumarQueryText", WindowRequestKind::QUERY_TEXT, RequestTarget::WINDOW, HostResult::TEXT, 1},
    {"LumarSetText", WindowRequestKind::SET_TEXT, RequestTarget::WINDOW, HostResult::DONE, 2},
    {"LumarInsertText", WindowRequestKind::INSERT_TEXT, RequestTarget::WINDOW, HostResult::DONE, 2},
    {"LumarQuerySelection", WindowRequestKind::QUERY_SELECTION, RequestTarget::WINDOW,
     HostResult::TEXT, 1},
    {"LumarQueryFile", WindowRequestKind::QUERY_FILE, RequestTarget::WINDOW, HostResult::TEXT, 1},
    {"LumarSetStatus", WindowRequestKind::SET_STATUS, RequestTarget::WINDOW, HostResult::DONE, 2},
    {"LumarOpenFile", WindowRequestKind::OPEN_FILE, RequestTarget::FILE_NAME,
     HostResult::OPENED_FILE, 1},
}};

constexpr const char* DONE_RESULT = "0";

// The request a call asks for, or false for an incorrect call.
bool RequestFromCall(const HostFunctionRow& row, ULONG argc, PRXSTRING argv,
                     WindowRequest& request) {
    if (argc != row.arguments) return false;
    const rexx::Arg first = rexx::GetArg(argc, argv, 0);
    if (first.omitted()) return false;
    request.kind = row.kind;
    request.target = row.target;
    if (row.target == RequestTarget::FILE_NAME) {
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
bool ResultOf(const HostFunctionRow& row, const WindowRequest& request, WindowAnswer answer,
              std::string& result) {
    if (row.result == HostResult::OPENED_FILE) {
        if (answer == WindowAnswer::NO_WINDOW) return false;
        result = answer == WindowAnswer::DONE ? WindowText(request.opened) : std::string();
        return true;
    }
    if (answer != WindowAnswer::DONE) return false;
    result = row.result == HostResult::TEXT ? request.text : DONE_RESULT;
    return true;
}

template <std::size_t ROW>
APIRET APIENTRY HostFunction(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) noexcept {
    try {
        WindowRequest request;
        request.kind = HOST_FUNCTIONS[ROW].kind;
        if (!RequestFromCall(HOST_FUNCTIONS[ROW], argc, argv, request)) return rexx::INCORRECT_CALL;
        const WindowAnswer answer = AskWindows(request);
        std::string text;
        if (!ResultOf(HOST_FUNCTIONS[ROW], request, answer, text)) return rexx::INCORRECT_CALL;
        return rexx::SetResult(result, text) ? rexx::VALID_CALL : rexx::INCORRECT_CALL;
    } catch (...) {  // no memory for a text
        return rexx::INCORRECT_CALL;
    }
}

template <std::size_t... ROWS>
constexpr std::array<RexxFunctionHandler*, sizeof...(ROWS)> EntriesFor(
    std::index_sequence<ROWS...>) {
    return {&HostFunction<ROWS>...};
}

constexpr auto ENTRIES = EntriesFor(std::make_index_sequence<HOST_FUNCTIONS.size()>());

}  // namespace

void OfferHostFunctions() {
    for (std::size_t i = 0; i < HOST_FUNCTIONS.size(); ++i)
        rexx::RegisterProcessFunction(HOST_FUNCTIONS[i].name, ENTRIES[i]);
}

}  // namespace host
