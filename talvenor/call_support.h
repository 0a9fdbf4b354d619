// SPDX-License-Identifier: MIT
// What every TALVENOR entry point needs from its call: file-name arguments copied into buffers
// of the call's own, and the result texts (given back with rexx::Answer).
//
// The names live in the call's frame, never in storage shared by the process, so encode and
// decode calls may run side by side on several threads. A name argument is refused (the call is
// incorrect) when it is omitted, longer than MAX_NAME_CHARS, or holds a NUL that no file name
// can hold; nothing is opened then.
#pragma once

#include <cstddef>
#include <string_view>

#include "rexx/rexx_api.h"
#include "talvenor/uu_format.h"

namespace talvenor {

// A file name with its terminating NUL.
struct NameBuffer {
    char text[NAME_BUFFER_SIZE] = {};
    std::size_t size = 0;

    std::string_view view() const { return {text, size}; }
};

// Copies a name into out; false when it is longer than MAX_NAME_CHARS or holds a NUL.
bool CopyName(std::string_view name, NameBuffer* out);
// Copies a name argument into out; false when it is omitted or CopyName refuses it.
bool CopyNameArgument(const rexx::Arg& arg, NameBuffer* out);

// Result texts: encode and decode report "0" or "1", the removal "0" or "-1".
inline constexpr std::string_view RESULT_OK = "0";
inline constexpr std::string_view RESULT_FAILED = "1";
inline constexpr std::string_view RESULT_NOT_REMOVED = "-1";

}  // namespace talvenor
