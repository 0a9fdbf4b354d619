// EncodeFile: writes the uuencoded text of one file into another.
//
// The text is the begin line "begin 777 <remote name>", data lines of 45 bytes (the last holds
// the rest; an empty source gives one line of 0 bytes), the one-space line and "end", each
// ended by a line feed. All working data belongs to the call.
#pragma once

#include "talvenor/call_support.h"

namespace talvenor {

struct EncodeNames {
    NameBuffer source;       // the file to read
    NameBuffer remote_name;  // the name written into the begin line
    NameBuffer output;       // the file to write
};

// 0 when the whole text was written; 1 when the output cannot be created (then nothing else is
// done, and a source that is the output file itself is never truncated), the source cannot be
// opened (message on stderr; the output stays, empty), or reading or writing failed.
int EncodeFile(const EncodeNames& names);

}  // namespace talvenor
