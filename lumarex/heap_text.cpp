// Heap text copies on the C heap, so that a failed allocation is a null pointer, not a throw.
#include "lumarex/heap_text.h"

#include <cstdlib>
#include <cstring>

namespace lumarex {

char* CopyText(std::string_view text) {
    const std::size_t length = text.substr(0, text.find('\0')).size();
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, text.data(), length);
    copy[length] = '\0';
    return copy;
}

void FreeText(char* text) { std::free(text); }

}  // namespace lumarex
