// SPDX-License-Identifier: MIT
// Printing a frame's in-memory window.
#include "host/scripted/window_printer.h"

#include <cstdio>

#include "host/host_output.h"

namespace host {

namespace {

// A text in double quotes with C escapes for the quote, the backslash and every byte outside
// printable ASCII, so a report line holds any text.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

}  // namespace

void PrintWindow(const std::string& number, const MemoryWindow& window) {
    PrintLine("frame %s file %s", number.c_str(), Quoted(window.file).c_str());
    PrintLine("frame %s status %s", number.c_str(), Quoted(window.status).c_str());
    PrintLine("frame %s selection %zu %zu", number.c_str(), window.selection_start,
              window.selection_end);
    PrintLine("frame %s text %s", number.c_str(), Quoted(window.text).c_str());
}

}  // namespace host
