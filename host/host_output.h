// SPDX-License-Identifier: MIT
// The host's report lines on the standard output. Window procedures and profile threads print
// from several threads, so each line goes out whole and is flushed at once, which also keeps
// it in order with what the REXX programs say.
#pragma once

namespace host {

void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
