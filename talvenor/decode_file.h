// DecodeFile: finds the uuencoded data in a text file and writes the decoded file under the
// name that the data's begin line gives.
//
// Lines before the begin line are skipped. The name comes from outside, so it must stay below
// the current directory: an empty or absolute name, one with a ".." component, one too long for
// a name buffer, one from a begin line cut into pieces, and the source file itself are refused
// like an output file that cannot be opened. Decoding ends at the first line whose length
// character gives 0, at the end line, or at the end of the file. All working data, the line
// buffer included, belongs to the call.
#pragma once

#include "talvenor/call_support.h"

namespace talvenor {

// 0 when a file was decoded; 1 (with a message where one is due) when the source cannot be
// opened, holds no begin line, the output cannot be opened or is refused, or reading or writing
// failed.
int DecodeFile(const NameBuffer& source);

}  // namespace talvenor
