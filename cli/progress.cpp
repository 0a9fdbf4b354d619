// SPDX-License-Identifier: MIT
// Drawing the progress line.
#include "cli/progress.h"

#include <atomic>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/input.h"
#include "cli/report.h"

namespace brima::cli {
namespace {

constexpr std::size_t PREFIX_WIDTH = 7;     // "brima: "
constexpr std::size_t SHORTEST_NAME = 8;    // a name is never cut shorter than this
constexpr std::size_t FALLBACK_WIDTH = 80;  // when the terminal does not say

// The length of the line on the terminal now, for a wipe from another thread; one file at a
// time has a line, so one number is enough.
std::atomic<std::size_t> shown_width{0};

std::size_t TerminalWidth() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return FALLBACK_WIDTH;
}

std::string Format(const char* format, double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, format, value, unit);
    return text;
}

// 1536 -> "1.5 KiB" (long) or "1.5K" (short).
std::string Bytes(double bytes, bool short_form) {
    const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    const char* short_units[] = {"B", "K", "M", "G", "T"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    return Format(short_form ? "%.1f%s" : "%.1f %s", bytes,
                  short_form ? short_units[unit] : units[unit]);
}

// The name cut to `width` bytes, its end replaced by "..."; never inside a UTF-8 sequence.
std::string Cut(const std::string& name, std::size_t width) {
    if (name.size() <= width) return name;
    std::size_t keep = width > 3 ? width - 3 : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + "...";
}

void Draw(Progress* p, std::chrono::steady_clock::time_point now) {
    const uint64_t read = p->input->Consumed();
    const long written = p->output != nullptr ? std::ftell(p->output) : -1;
    const double seconds = std::chrono::duration<double>(now - p->start).count();
    const double speed = seconds > 0 ? static_cast<double>(read) / seconds : 0;
    const std::string share = p->total > 0
                                  ? Format("  %3.0f%s",
                                           100.0 * static_cast<double>(std::min(read, p->total)) /
                                               static_cast<double>(p->total),
                                           "%")
                                  : "";
    std::string ratio;
    if (written > 0 && read > 0) {
        const uint64_t out = static_cast<uint64_t>(written);
        ratio = SavedShare(p->compressing ? read : out, p->compressing ? out : read);
    }
    // From the most detailed to the barest; the first that leaves room for the name is used.
    const std::string details[] = {
        share + "  " + Bytes(static_cast<double>(read), false) + "  " + Bytes(speed, false) + "/s" +
            (ratio.empty() ? "" : "  saved " + ratio),
        share + " " + Bytes(static_cast<double>(read), true) + " " + Bytes(speed, true) + "/s" +
            (ratio.empty() ? "" : " " + ratio),
        share + " " + Bytes(static_cast<double>(read), true),
        share,
    };
    const std::size_t room = TerminalWidth() - 1;  // the last column would wrap on some terminals
    std::string line;
    for (const auto& detail : details) {
        if (PREFIX_WIDTH + SHORTEST_NAME + detail.size() <= room || &detail == &details[3]) {
            const std::size_t name_room =
                room > PREFIX_WIDTH + detail.size() ? room - PREFIX_WIDTH - detail.size() : 0;
            line = "brima: " + Cut(p->name, std::max(name_room, SHORTEST_NAME)) + detail;
            break;
        }
    }
    if (line.size() > room) line.resize(room);
    const std::size_t pad = p->drawn > line.size() ? p->drawn - line.size() : 0;
    p->drawn = line.size() + pad;
    p->last_draw = now;
    shown_width = p->drawn;  // before the line appears, so a wipe never misses it
    std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
    std::fflush(stderr);
}

void Notify(uint64_t, void* param) {
    auto* p = static_cast<Progress*>(param);
    const auto now = std::chrono::steady_clock::now();
    if (now - p->start < PROGRESS_DELAY) return;
    if (p->drawn > 0 && now - p->last_draw < PROGRESS_INTERVAL) return;
    Draw(p, now);
}

}  // namespace

void StartProgress(Progress* p, bool allowed, std::string name, const Input* input,
                   std::FILE* output, bool compressing) {
    p->compressing = compressing;
    p->wanted = allowed && isatty(STDERR_FILENO) == 1;
    p->name = std::move(name);
    p->input = input;
    p->output = output;
    p->total = S_ISREG(input->st.st_mode) && input->st.st_size > 0
                   ? static_cast<uint64_t>(input->st.st_size)
                   : 0;
    p->start = std::chrono::steady_clock::now();
    p->drawn = 0;
}

brima::ReadObserver ObserverFor(Progress* p) {
    if (!p->wanted) return {};
    return {Notify, p};
}

void EndProgress(Progress* p) {
    if (p->drawn == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(p->drawn), "");
    std::fflush(stderr);
    p->drawn = 0;
    shown_width = 0;
}

void WipeShownProgress() {
    const std::size_t width = shown_width.exchange(0);
    if (width == 0) return;
    std::string wipe = "\r" + std::string(width, ' ') + "\r";
    if (write(STDERR_FILENO, wipe.data(), wipe.size()) < 0) return;
}

}  // namespace brima::cli
