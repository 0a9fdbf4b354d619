// Fuzz target: TALVENOR's begin and end lines and the received-name check
// (talvenor::IsBeginLine, BeginLineName, CheckReceivedName, IsEndLine, IsWritableRemoteName).
//
// Input: one line as the reader hands it over, any bytes.
//
// Checked against the rules written out here: a begin line is one whose first six characters
// are "begin "; its name follows the word, the spaces, the mode and the spaces, and runs to the
// first CR or LF; the name is a piece of the line itself. A name is accepted only when it is
// not empty, has at most 259 characters, holds no NUL, is not absolute and has no ".."
// component, and each refusal names the first of these rules it breaks. An end line is "end"
// followed by nothing but CR and LF characters.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "talvenor/uu_format.h"

using talvenor::NameCheck;

namespace {

std::string_view ModelName(std::string_view line) {
    std::size_t p = 0;
    for (int field = 0; field < 4; ++field) {
        const bool spaces = field % 2 == 1;
        while (p < line.size() && (line[p] == ' ') == spaces) ++p;
    }
    std::size_t e = p;
    while (e < line.size() && line[e] != '\r' && line[e] != '\n') ++e;
    return line.substr(p, e - p);
}

bool HasParentComponent(std::string_view name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        if (name.substr(start, slash == std::string_view::npos ? slash : slash - start) == "..")
            return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}

NameCheck ModelCheck(std::string_view name) {
    if (name.empty()) return NameCheck::EMPTY;
    if (name.size() > talvenor::MAX_NAME_CHARS) return NameCheck::TOO_LONG;
    if (name.find('\0') != std::string_view::npos) return NameCheck::HOLDS_NUL;
    if (name[0] == '/') return NameCheck::ABSOLUTE;
    if (HasParentComponent(name)) return NameCheck::PARENT_COMPONENT;
    return NameCheck::ACCEPTED;
}

bool ModelEndLine(std::string_view line) {
    if (!line.starts_with("end")) return false;
    for (char c : line.substr(3))
        if (c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> copy(data, data + std::min(size, talvenor::MAX_LINE_PIECE));
    const std::string_view line(reinterpret_cast<const char*>(copy.data()), copy.size());

    FUZZ_CHECK(talvenor::IsBeginLine(line) == line.starts_with("begin "));
    FUZZ_CHECK(talvenor::IsEndLine(line) == ModelEndLine(line));
    FUZZ_CHECK(talvenor::IsWritableRemoteName(line) ==
               (line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos));

    const std::string_view name = talvenor::BeginLineName(line);
    const std::string_view expected = ModelName(line);
    FUZZ_CHECK(name == expected);
    FUZZ_CHECK(name.empty() || (name.data() >= line.data() &&
                                name.data() + name.size() <= line.data() + line.size()));
    FUZZ_CHECK(talvenor::CheckReceivedName(name) == ModelCheck(name));
    // The check on its own, also for names longer than a begin line gives here.
    FUZZ_CHECK(talvenor::CheckReceivedName(line) == ModelCheck(line));
    return 0;
}
