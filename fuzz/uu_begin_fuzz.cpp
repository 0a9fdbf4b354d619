// SPDX-License-Identifier: MIT
// Fuzz target: TALVENOR's begin and end lines and the name check
// (talvenor::ParseBeginLine, FormatBeginLine, CheckName, IsEndLine).
//
// Input: one line as the reader hands it over, any bytes.
//
// Checked against the rules written out here: a begin line is "begin", at least one blank
// (space or tab), at least one octal digit, at least one blank and a name; the name is the
// rest of the line without the blanks, CRs and LFs that end it, must not be empty, and is a
// piece of the line itself; the mode is the octal number's low twelve bits. A name is accepted
// only when it is not empty, has at most 259 characters, holds no NUL, CR or LF, neither
// starts nor ends with a blank, is not absolute, has no ".." component, no component over 255
// characters, and does not end in "/" or a "." component; each refusal names the first of these
// rules it breaks. Every accepted name comes back unchanged from the begin line written for it.
// An end line is "end" followed by nothing but CR and LF characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/common/guarded_buffer.h"
#include "talvenor/uu_format.h"

using talvenor::NameCheck;

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

struct ModelBegin {
    bool found = false;
    unsigned mode = 0;
    std::string_view name;
};

ModelBegin ModelParse(std::string_view line) {
    ModelBegin m;
    if (line.substr(0, 5) != "begin") return m;
    std::size_t p = 5, blanks = 0, digits = 0;
    for (; p < line.size() && Blank(line[p]); ++p) ++blanks;
    for (; p < line.size() && line[p] >= '0' && line[p] <= '7'; ++p, ++digits)
        m.mode = (m.mode * 8 + static_cast<unsigned>(line[p] - '0')) % 4096;
    std::size_t after = 0;
    for (; p < line.size() && Blank(line[p]); ++p) ++after;
    std::size_t e = line.size();
    while (e > p && (Blank(line[e - 1]) || line[e - 1] == '\r' || line[e - 1] == '\n')) --e;
    m.name = line.substr(p, e - p);
    m.found = blanks > 0 && digits > 0 && after > 0 && !m.name.empty();
    return m;
}

NameCheck ModelCheck(std::string_view name) {
    if (name.empty()) return NameCheck::EMPTY;
    if (name.size() > 259) return NameCheck::TOO_LONG;
    for (char c : name)
        if (c == '\0') return NameCheck::HOLDS_NUL;
    for (char c : name)
        if (c == '\r' || c == '\n') return NameCheck::HOLDS_LINE_END;
    if (Blank(name.front()) || Blank(name.back())) return NameCheck::EDGE_BLANK;
    if (name.front() == '/') return NameCheck::ABSOLUTE;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    for (std::string_view part : parts)
        if (part == "..") return NameCheck::PARENT_COMPONENT;
    for (std::string_view part : parts)
        if (part.size() > 255) return NameCheck::COMPONENT_TOO_LONG;
    if (parts.back().empty() || parts.back() == ".") return NameCheck::NOT_A_FILE;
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
    // A copy that ends at a protected page, so reading past the line stops the run.
    static std::unique_ptr<brima::test::GuardedBuffer> area;
    const std::size_t kept = std::min(size, talvenor::MAX_LINE_KEPT);
    uint8_t* const copy = brima::test::GuardedTail(area, kept);
    if (kept != 0) std::memcpy(copy, data, kept);
    const std::string_view line(reinterpret_cast<const char*>(copy), kept);

    FUZZ_CHECK(talvenor::IsEndLine(line) == ModelEndLine(line));

    const std::optional<talvenor::BeginLine> begin = talvenor::ParseBeginLine(line);
    const ModelBegin expected = ModelParse(line);
    FUZZ_CHECK(begin.has_value() == expected.found);
    if (begin) {
        FUZZ_CHECK(begin->mode == expected.mode);
        FUZZ_CHECK(begin->name == expected.name);
        FUZZ_CHECK(begin->name.data() >= line.data() &&
                   begin->name.data() + begin->name.size() <= line.data() + line.size());
        FUZZ_CHECK(talvenor::CheckName(begin->name) == ModelCheck(begin->name));
    }
    // The check on its own, also for names no begin line gives; and a name it accepts is read
    // back from its begin line exactly.
    FUZZ_CHECK(talvenor::CheckName(line) == ModelCheck(line));
    if (ModelCheck(line) == NameCheck::ACCEPTED) {
        const std::string written = talvenor::FormatBeginLine(expected.mode, line);
        const std::optional<talvenor::BeginLine> back = talvenor::ParseBeginLine(written);
        FUZZ_CHECK(back.has_value() && back->name == line && back->mode == (expected.mode & 0777u));
    }
    return 0;
}
