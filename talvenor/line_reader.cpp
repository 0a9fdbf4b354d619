// SPDX-License-Identifier: MIT
// Line reading over stdio. The stream belongs to one call on one thread, so the unlocked
// character reads are safe.
#include "talvenor/line_reader.h"

namespace talvenor {

bool ReadLine(std::FILE* file, LineBuffer* line) {
    line->size = 0;
    line->cut = false;
    bool read_any = false;
    for (int c; (c = getc_unlocked(file)) != EOF;) {
        read_any = true;
        if (line->size < MAX_LINE_KEPT) {
            line->text[line->size++] = static_cast<char>(c);
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            line->cut = true;
        }
        if (c == '\n') break;
    }
    line->text[line->size] = '\0';
    return read_any && !std::ferror(file);
}

}  // namespace talvenor
