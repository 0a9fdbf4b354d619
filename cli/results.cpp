// The table of result descriptions, keyed by exit status.
#include "cli/results.h"

#include <cstdio>
#include <cstring>

#include "brima/engine/brima_engine.h"

namespace brima_cli {
namespace {

// Turns a job's result into the one line a failed run prints. ReportResult picks the subject from
// the invocation, takes the wording for its command from the table through DescribeResult, adds
// the caller's detail and hands the line to ReportError. FailureDetail supplies such a detail from
// the result and the saved errno.
struct ResultDescription {
    int status;
    const char* compress;    // for brima compress
    const char* decompress;  // for brima decompress
};

constexpr ResultDescription DESCRIPTIONS[] = {
    {static_cast<int>(brima::RESULT_BAD_DICTIONARY_SIZE),
     "not supported (use 1024, 2048 or 4096)",
     "not a compressed stream (bad dictionary-size byte)"},
    {static_cast<int>(brima::RESULT_BAD_MODE), "unsupported literal mode",
     "not a compressed stream (bad mode byte)"},
    {static_cast<int>(brima::RESULT_SHORT_INPUT), "input too short",
     "too short to be a compressed stream"},
    {static_cast<int>(brima::RESULT_TRUNCATED), "compressed data truncated",
     "compressed data ends before its end code (truncated)"},
    {StatusOf(brima::FileResult::SourceFailed), "cannot open or read the source",
     "cannot open or read the source"},
    {StatusOf(brima::FileResult::DestinationFailed),
     "cannot create or write the destination", "cannot create or write the destination"},
    {StatusOf(brima::FileResult::NoWorkArea), "out of memory for the work area",
     "out of memory for the work area"},
    {StatusOf(brima::FileResult::CrcMismatch), "CRC mismatch",
     "CRC mismatch, the output is kept"},
};

// The system takes exit status 0 as success, so the build stops if the text for Ok ever gives
// another number.
static_assert(StatusOf(brima::FileResult::Ok) == 0);

}  // namespace

const char* DescribeResult(brima::FileResult result, Command command) {
    // Rows are matched by number, so results with the same status share one description, and the
    // first matching row wins.
    const int status = StatusOf(result);
    for (const auto& d : DESCRIPTIONS)
        if (d.status == status) return command == Command::COMPRESS ? d.compress : d.decompress;
    return "";
}

// Needs at least one operand; the second is read only when the destination failed.
void ReportResult(const Invocation& inv, brima::FileResult result, std::string_view detail) {
    const int status = StatusOf(result);
    std::string subject = ShownName(inv.operands[0], false);
    // The source is the default subject. Running out of memory concerns no file, so its subject is
    // empty. A bad size given to compress names the number instead: 5000 prints "brima: dictionary
    // size 5000: not supported (use 1024, 2048 or 4096)", while for decompress the bad byte is in
    // the source, which stays the subject.
    if (status == StatusOf(brima::FileResult::DestinationFailed))
        subject = ShownName(inv.operands[1], true);
    else if (status == StatusOf(brima::FileResult::NoWorkArea))
        subject.clear();
    else if (inv.command == Command::COMPRESS &&
             status == static_cast<int>(brima::RESULT_BAD_DICTIONARY_SIZE))
        subject = "dictionary size " + std::to_string(inv.dict_size);
    std::string text = DescribeResult(result, inv.command);
    if (!detail.empty()) text += std::string(": ") + std::string(detail);
    ReportError(subject, text);
}

std::string FailureDetail(brima::FileResult result, int error) {
    if (result == brima::FileResult::DestinationIsSource) return brima::Meaning(result);
    return error != 0 ? std::strerror(error) : "";
}

void ReportError(std::string_view subject, std::string_view text) {
    // The views need not end in a null byte, so their lengths are passed along.
    if (subject.empty())
        std::fprintf(stderr, "brima: %.*s\n", static_cast<int>(text.size()), text.data());
    else
        std::fprintf(stderr, "brima: %.*s: %.*s\n", static_cast<int>(subject.size()),
                     subject.data(), static_cast<int>(text.size()), text.data());
}

std::string ShownName(std::string_view operand, bool is_output) {
    if (operand == "-") return is_output ? "standard output" : "standard input";
    return std::string(operand);
}

}  // namespace brima_cli
