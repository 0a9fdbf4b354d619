// SPDX-License-Identifier: MIT
// Copying name arguments into the call's buffers.
#include "talvenor/call_support.h"

#include <cstring>

namespace talvenor {

bool CopyName(std::string_view name, NameBuffer* out) {
    // Both checks come before any write, so a refused name leaves out untouched.
    if (name.size() > MAX_NAME_CHARS || name.find('\0') != std::string_view::npos) return false;
    if (!name.empty()) std::memcpy(out->text, name.data(), name.size());
    out->text[name.size()] = '\0';
    out->size = name.size();
    return true;
}

bool CopyNameArgument(const rexx::Arg& arg, NameBuffer* out) {
    // view() turns an omitted argument into an empty name, which CopyName would accept.
    return !arg.omitted() && CopyName(arg.view(), out);
}

}  // namespace talvenor
