// Comparison of class names and menu titles: equal when of the same length and equal byte for
// byte once the ASCII letters A to Z are taken as a to z. Other bytes, letters with accents
// included, must match exactly, whatever the locale.
#pragma once

#include <string_view>

namespace lumarex {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace lumarex
