// SPDX-License-Identifier: MIT
// Reading PKCompressFile's optional arguments.
#include "brima/functions/compress_options.h"

#include "brima/engine/brima_engine.h"

namespace brima {
namespace {

// Stands for every value out of range. The text "4294967295" also yields it, by plain parsing.
constexpr uint32_t NO_DICTIONARY_SIZE = 0xFFFFFFFFu;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

uint32_t ParseDictionarySize(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // At most one sign is consumed, so "+-5" stops at the minus with no digits read and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot wrap, however long the text.
        if (value > NO_DICTIONARY_SIZE) return NO_DICTIONARY_SIZE;
    }
    // "-0" passes as 0, while "-4096" is refused.
    if (negative && value != 0) return NO_DICTIONARY_SIZE;
    return static_cast<uint32_t>(value);
}

CompressOptions SettleCompressOptions(ULONG argc, const RXSTRING* argv) {
    CompressOptions options;
    options.mode = MODE_TEXT;
    // Indexes count from 0, so 2 to 5 are arguments 3 to 6.
    const rexx::Arg stem = rexx::GetArg(argc, argv, 2);
    const rexx::Arg header = rexx::GetArg(argc, argv, 3);
    const rexx::Arg mode = rexx::GetArg(argc, argv, 4);
    const rexx::Arg dict = rexx::GetArg(argc, argv, 5);
    if (!stem.omitted()) {
        options.want_stem = true;
        // Only a view is kept, so the argument's text must outlive the options.
        options.stem = stem.view();
    }
    if (!header.omitted()) options.with_header = header.first() == '1';
    if (!mode.omitted())
        options.mode = (mode.first() == 'A' || mode.first() == 'a') ? MODE_TEXT : MODE_BINARY;
    if (!dict.omitted()) options.dict_size = ParseDictionarySize(dict.view());
    return options;
}

}  // namespace brima
