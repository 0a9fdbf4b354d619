// SPDX-License-Identifier: MIT
// Storing a call's results in the caller's stem: stem.1 to stem.n, then stem.0 = n.
//
// Names are built in a 512-byte buffer (stem in upper case, one period, the index, NUL) and set
// directly, without the interpreter reinterpreting them. IsUsableStem lets a caller refuse a
// stem before it opens anything, by the rule the interpreter applies to such a name: the stem
// is not empty, does not start with a period, and holds only symbol characters (letters,
// digits, "!", "#", "$", "?", "@", "_" and periods; a leading digit is taken, as the
// interpreter takes it). Every name it accepts the interpreter accepts, and every name it
// refuses the interpreter would have refused once the file was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brima {

inline constexpr std::size_t STEM_NAME_BUFFER = 512;
inline constexpr std::size_t STEM_MAX_VALUES = 4;  // one index digit

// True when the stem follows the rule above and its names (the stem, with the period added if
// missing, one index digit and NUL) fit the buffer.
bool IsUsableStem(std::string_view stem);

// Sets the variables; false when the interpreter rejected a name (variables set before it
// stay set). values holds 1 to STEM_MAX_VALUES strings.
bool SetStemResults(std::string_view stem, const std::vector<std::string>& values);

}  // namespace brima
