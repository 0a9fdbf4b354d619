// Line reading over stdio. The stream belongs to one call on one thread, so the unlocked
// character reads are safe.
#include "talvenor/line_reader.h"

namespace talvenor {

bool ReadLine(std::FILE* file, LineBuffer* line) {
    line->size = 0;
    line->complete = true;
    while (line->size < MAX_LINE_PIECE) {
        const int c = getc_unlocked(file);
        if (c == EOF) break;
        line->text[line->size++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line->text[line->size] = '\0';
    if (line->size == MAX_LINE_PIECE && line->text[line->size - 1] != '\n') {
        const int next = getc_unlocked(file);
        if (next != EOF) {
            ungetc(next, file);
            line->complete = false;
        }
    }
    return line->size > 0;
}

}  // namespace talvenor
