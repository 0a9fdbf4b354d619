// SPDX-License-Identifier: MIT
// The options of PKCompressFile, settled from its arguments 3 to 6.
//
// Defaults: header on, text mode, 4096-byte dictionary, no stem. An omitted argument takes its
// default; a present one is read as follows: header flag on only when its first character is
// "1"; text mode only when its first character is "A" or "a"; the dictionary size as decimal
// text (leading blanks, optional sign, digits up to the first other character; no digits give
// 0). The size is passed on unchecked: the engine accepts 1024, 2048 and 4096 only.
#pragma once

#include <cstdint>
#include <string_view>

#include "rexx/rexx_api.h"

namespace brima {

struct CompressOptions {
    bool want_stem = false;
    std::string_view stem;
    bool with_header = true;
    uint32_t mode = 1;  // MODE_TEXT
    uint32_t dict_size = 4096;
};

// Decimal text as C's atol reads it, but saturating: a value outside 0..0xFFFFFFFF (or any
// negative value) becomes one that no dictionary size equals.
uint32_t ParseDictionarySize(std::string_view text);

CompressOptions SettleCompressOptions(ULONG argc, const RXSTRING* argv);

}  // namespace brima
