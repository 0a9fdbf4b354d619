// SPDX-License-Identifier: MIT
// EncodeFile: writes the uuencoded text of one file into another.
//
// The text is the begin line "begin <mode> <remote name>" with the source's own permission bits
// as three octal digits, data lines of 45 bytes (the last holds the rest; an empty source has
// none), the one-space line and "end", each ended by a line feed. The source is opened and its
// first bytes read before the destination is opened, so a call that cannot open or read it
// leaves the destination as it was. All working data belongs to the call.
#pragma once

#include "talvenor/call_support.h"

namespace talvenor {

struct EncodeNames {
    NameBuffer source;       // the file to read
    NameBuffer remote_name;  // the name written into the begin line
    NameBuffer output;       // the file to write
};

// 0 when the whole text was written; 1 when the source cannot be opened (message on stderr; the
// output is not touched) or its first read fails (no message; the output is not touched), the
// output cannot be opened or is the source itself (no message; the source is left whole), or
// a later read or a write failed.
int EncodeFile(const EncodeNames& names);

}  // namespace talvenor
