// The table of result descriptions, keyed by exit status.
#include "cli/results.h"

#include <cstdio>

#include "brima/engine/brima_engine.h"
#include "brima/functions/call_results.h"

namespace brima_cli {
namespace {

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
    {ExitStatusOf(brima::RESULT_TEXT_SOURCE_FAILED), "cannot open or read the source",
     "cannot open or read the source"},
    {ExitStatusOf(brima::RESULT_TEXT_DESTINATION_FAILED),
     "cannot create or write the destination", "cannot create or write the destination"},
    {ExitStatusOf(brima::RESULT_TEXT_NO_WORK_AREA), "out of memory for the work area",
     "out of memory for the work area"},
    {ExitStatusOf(brima::RESULT_TEXT_CRC_MISMATCH), "CRC mismatch",
     "CRC mismatch, the output is kept"},
};

static_assert(ExitStatusOf(brima::RESULT_TEXT_OK) == 0);

}  // namespace

const char* DescribeResult(std::string_view result, Command command) {
    const int status = ExitStatusOf(result);
    for (const auto& d : DESCRIPTIONS)
        if (d.status == status) return command == Command::COMPRESS ? d.compress : d.decompress;
    return "";
}

void ReportResult(const Invocation& inv, std::string_view result, std::string_view detail) {
    const int status = ExitStatusOf(result);
    std::string subject = ShownName(inv.operands[0], false);
    if (status == ExitStatusOf(brima::RESULT_TEXT_DESTINATION_FAILED))
        subject = ShownName(inv.operands[1], true);
    else if (status == ExitStatusOf(brima::RESULT_TEXT_NO_WORK_AREA))
        subject.clear();
    else if (inv.command == Command::COMPRESS &&
             status == static_cast<int>(brima::RESULT_BAD_DICTIONARY_SIZE))
        subject = "dictionary size " + std::to_string(inv.dict_size);
    std::string text = DescribeResult(result, inv.command);
    if (!detail.empty()) text += std::string(": ") + std::string(detail);
    ReportError(subject, text);
}

void ReportError(std::string_view subject, std::string_view text) {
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
