// SPDX-License-Identifier: MIT
// DecodeFile: finds the uuencoded data in a text file and writes the decoded file under the
// name that the data's begin line gives.
//
// Lines before the begin line are skipped, and so is every line that only looks like one. The
// name comes from outside, so it must stay below the current directory: a name CheckName
// refuses, one from a begin line longer than the line buffer keeps, and the source file itself
// are refused like an output file that cannot be opened. Decoding ends at the first line whose
// length character gives 0 or at the end line (an empty line has no length character and is
// read over); a text that ends before either is a short file, and the bytes decoded up to
// there stay in the output. All working data, the line buffer included, belongs to the call.
#pragma once

#include "talvenor/call_support.h"

namespace talvenor {

// 0 when a file was decoded; 1 (with a message where one is due) when the source cannot be
// opened, holds no begin line, the output cannot be opened or is refused, the text is short,
// or reading or writing failed.
int DecodeFile(const NameBuffer& source);

}  // namespace talvenor
