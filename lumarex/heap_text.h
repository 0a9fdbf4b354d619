// Heap copies of texts, NUL-terminated, as the registry and the macro jobs keep them. A copy
// runs from the text's first character to its first NUL, or to its end when it has none, so a
// REXX argument is never read past its length. Null when no memory could be had; freed with
// FreeText.
#pragma once

#include <string_view>

namespace lumarex {

char* CopyText(std::string_view text);
void FreeText(char* text);

}  // namespace lumarex
