// SPDX-License-Identifier: MIT
// The thin layer between our libraries and the REXX interpreter's SAA interface.
//
// Everything the libraries pass to the interpreter goes through here: reading an argument
// (an omitted argument, which arrives without a string, is not the same as an empty one),
// writing a result string (into the interpreter's buffer, or a larger one taken from the
// interpreter's allocator, which then owns it), and setting a variable by its exact name.
// The interpreter's own header supplies every type; nothing of it is redeclared here.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstddef>
#include <span>
#include <string_view>

// Exports one REXX entry point under its mixed-case name and, for libraries whose function
// table lists one, an upper-case alias. Everything else in our libraries is hidden.
#define REXX_ENTRY extern "C" __attribute__((visibility("default")))
#define REXX_ENTRY_ALIAS(name, alias_name)                                             \
    extern "C" __attribute__((visibility("default"), alias(#name))) APIRET alias_name( \
        PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING)

// Row makers for a library's function table written as one list, LIST(ROW) calling ROW(name)
// for each function in order: LIST(REXX_DECLARE_ENTRY) declares the entry points, and
// {LIST(REXX_FUNCTION_NAME)} gives the names in that order.
#define REXX_DECLARE_ENTRY(name) REXX_ENTRY APIRET name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);
#define REXX_FUNCTION_NAME(name) #name,

namespace rexx {

// What an external function returns to the interpreter.
inline constexpr APIRET VALID_CALL = 0;
inline constexpr APIRET INCORRECT_CALL = 40;  // reported as "incorrect call to routine"

// One argument as the interpreter passed it.
struct Arg {
    const char* data = nullptr;  // null when the argument was omitted
    std::size_t size = 0;

    bool omitted() const { return data == nullptr; }
    bool empty() const { return data == nullptr || size == 0; }
    std::string_view view() const {
        return data ? std::string_view(data, size) : std::string_view();
    }
    // First character, or NUL for an omitted or empty argument.
    char first() const { return empty() ? '\0' : data[0]; }
};

// Argument i (0-based) of argc; positions at or past argc read as omitted.
inline Arg GetArg(ULONG argc, const RXSTRING* argv, ULONG i) {
    if (argv == nullptr || i >= argc || argv[i].strptr == nullptr) return {};
    return {argv[i].strptr, static_cast<std::size_t>(argv[i].strlength)};
}

// Writes text into the result. Uses the interpreter's buffer when it is there and large
// enough, else one from RexxAllocateMemory. Returns false only when no buffer could be had.
bool SetResult(PRXSTRING result, std::string_view text);

// How a function ends a valid call: text becomes the call's result and the call is valid.
// `return rexx::Answer(result, "0");`
inline APIRET Answer(PRXSTRING result, std::string_view text) {
    SetResult(result, text);
    return VALID_CALL;
}

// Result of RexxVariablePool for one direct (RXSHV_SET) request: the name is used unchanged.
ULONG SetVariable(std::string_view name, std::string_view value);

// The bodies of a library's load and drop functions. Load: the result becomes the empty
// string, any argument is an incorrect call, else every name of the table is registered in
// order as an entry of module, under its own name. Drop: any argument is an incorrect call
// (the result untouched), else the result becomes empty and every name is deregistered in
// order. The interpreter's answers are not examined: a name already registered, or already
// gone, changes nothing.
APIRET LoadFunctionTable(ULONG argc, PRXSTRING result, const char* module,
                         std::span<const char* const> names);
APIRET DropFunctionTable(ULONG argc, PRXSTRING result, std::span<const char* const> names);

}  // namespace rexx
