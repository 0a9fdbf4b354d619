// SPDX-License-Identifier: MIT
// Gathering and writing what one file's work says.
#include "cli/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/safe_output.h"

namespace brima::cli {

// Builds up one file's report and writes it out in one go: Fail, Warn and Note add whole lines to
// the error text, the first two also set the status, and Emit writes both texts.
int CombineStatus(int run, int file) {
    // Not a numeric maximum: an error is 1 and a warning 2, yet the error must win.
    if (run == STATUS_ERROR || file == STATUS_ERROR) return STATUS_ERROR;
    return run == STATUS_WARNING || file == STATUS_WARNING ? STATUS_WARNING : STATUS_OK;
}

std::string MessageLine(std::string_view subject, std::string_view text) {
    std::string line = "brima: ";
    if (!subject.empty()) line.append(subject).append(": ");
    return line.append(text).append("\n");
}

void Fail(Report* r, std::string_view subject, std::string_view text) {
    r->status = STATUS_ERROR;
    r->err += MessageLine(subject, text);
}

void Warn(Report* r, int verbosity, std::string_view subject, std::string_view text) {
    r->status = CombineStatus(r->status, STATUS_WARNING);
    if (verbosity > 0) r->err += MessageLine(subject, text);
}

void Note(Report* r, int verbosity, std::string_view subject, std::string_view text) {
    if (verbosity > 1) r->err += MessageLine(subject, text);
}

std::string SavedShare(uint64_t original, uint64_t compressed) {
    const double saved =
        original == 0
            ? 0.0
            : 100.0 * (1.0 - static_cast<double>(compressed) / static_cast<double>(original));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", saved);
    return text;
}

int Emit(const Report& r) {
    int status = r.status;
    std::string err = r.err;
    // A listing into a pipe whose reader is gone ends the run as the pipe signal would; one
    // that cannot be written for another reason is an error of its file, with a message.
    errno = 0;
    if (std::fwrite(r.out.data(), 1, r.out.size(), stdout) != r.out.size() ||
        std::fflush(stdout) != 0) {
        const int error = errno != 0 ? errno : EIO;
        EndOnWriteSignal(error);
        // A failure of the data written before (-c) has its message already.
        if (!r.out.empty()) {
            status = STATUS_ERROR;
            err += MessageLine("standard output", std::strerror(error));
        }
    }
    errno = 0;
    if (std::fwrite(err.data(), 1, err.size(), stderr) != err.size() || std::fflush(stderr) != 0)
        EndOnWriteSignal(errno);
    return status;
}

}  // namespace brima::cli
