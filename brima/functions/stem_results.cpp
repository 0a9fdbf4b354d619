// SPDX-License-Identifier: MIT
// Stem variables through direct sets in the variable pool.
#include "brima/functions/stem_results.h"

#include <cstring>

#include "rexx/rexx_api.h"

namespace brima {
namespace {

// Counts the period that SetStemResults appends when it is missing, so "ABC" and "ABC." both give
// 4. The two must agree, as the buffer check rests on this length.
std::size_t StemPrefixLength(std::string_view stem) {
    return stem.size() + ((stem.empty() || stem.back() != '.') ? 1 : 0);
}

// Overwrites the digit and NUL left by the previous call, so one buffer serves every name. The
// index must stay within 0 to 9, and only RXSHV_BADN counts as failure.
bool SetIndexed(char* name, std::size_t prefix, std::size_t index, std::string_view value) {
    std::size_t len = prefix;
    name[len++] = static_cast<char>('0' + index);
    name[len] = '\0';
    return rexx::SetVariable(std::string_view(name, len), value) != RXSHV_BADN;
}

bool IsSymbolCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '#' || c == '$' || c == '?' || c == '@' || c == '_' || c == '.';
}

bool FitsNameBuffer(std::string_view stem) {
    // The two extra characters are the index digit and the NUL, so the longest prefix that fits is
    // 510.
    return StemPrefixLength(stem) + 1 + 1 <= STEM_NAME_BUFFER;
}

}  // namespace

bool IsUsableStem(std::string_view stem) {
    if (stem.empty() || stem.front() == '.' || !FitsNameBuffer(stem)) return false;
    for (char c : stem)
        if (!IsSymbolCharacter(c)) return false;
    return true;
}

bool SetStemResults(std::string_view stem, const std::vector<std::string>& values) {
    if (!FitsNameBuffer(stem) || values.empty() || values.size() > STEM_MAX_VALUES) return false;
    char name[STEM_NAME_BUFFER];
    std::size_t prefix = 0;
    for (char c : stem) name[prefix++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (prefix == 0 || name[prefix - 1] != '.') name[prefix++] = '.';
    // The count is set last, so a rejected name returns before stem.0 is touched.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!SetIndexed(name, prefix, i + 1, values[i])) return false;
    return SetIndexed(name, prefix, 0, std::to_string(values.size()));
}

}  // namespace brima
