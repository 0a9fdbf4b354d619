// SPDX-License-Identifier: MIT
// The input stream with its history of delivered bytes.
#include "cli/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>
#include <vector>

#include "brima/crc32/crc32.h"
#include "fileio/file.h"

namespace brima::cli {

// The blocks in which an input is read for its CRC alone.
constexpr std::size_t CRC_AHEAD_BLOCK = 256 * 1024;

struct InputState {
    std::FILE* below = nullptr;  // the named file, or stdin
    fileio::File named;          // the named file, closed with the input
    std::vector<char> history = std::vector<char>(HISTORY_SIZE);
    uint64_t taken = 0;    // bytes read from below, all of them into history
    uint64_t pending = 0;  // the last `pending` of them are to be delivered again
    uint64_t floor = 0;    // history holds no byte below this (after a seek back)
    int read_error = 0;    // errno of a failed read below
};

namespace {

ssize_t ReadThrough(void* cookie, char* buffer, std::size_t size) {
    auto* s = static_cast<InputState*>(cookie);
    std::size_t done = 0;
    while (done < size && s->pending > 0) {
        const uint64_t at = (s->taken - s->pending) % HISTORY_SIZE;
        const std::size_t run = static_cast<std::size_t>(
            std::min<uint64_t>({size - done, s->pending, HISTORY_SIZE - at}));
        std::memcpy(buffer + done, s->history.data() + at, run);
        done += run;
        s->pending -= run;
    }
    if (done == size) return static_cast<ssize_t>(done);
    const std::size_t got = std::fread(buffer + done, 1, size - done, s->below);
    const bool short_read = got < size - done;
    for (std::size_t copied = 0; copied < got;) {
        const std::size_t at = static_cast<std::size_t>(s->taken % HISTORY_SIZE);
        const std::size_t run = std::min(got - copied, HISTORY_SIZE - at);
        std::memcpy(s->history.data() + at, buffer + done + copied, run);
        copied += run;
        s->taken += run;
    }
    done += got;
    // The stream below keeps its error flag, so the first failure's errno is the one kept,
    // and the one every later failed read reports to the reader above.
    if (short_read && std::ferror(s->below)) {
        if (s->read_error == 0) s->read_error = errno != 0 ? errno : EIO;
        errno = s->read_error;
        if (done == 0) return -1;
    }
    return static_cast<ssize_t>(done);
}

int CloseThrough(void* cookie) {
    auto* s = static_cast<InputState*>(cookie);
    s->named.Close();
    s->below = nullptr;
    return 0;
}

// Standard input with the large buffer, adopted once: it may be named more than once.
std::FILE* StandardInput() {
    static fileio::File* in = [] {
        static fileio::File file;
        fileio::Adopt(stdin, &file);
        return &file;
    }();
    return in->stream;
}

}  // namespace

Input::Input() = default;

Input::~Input() {
    if (file != nullptr) std::fclose(file);
}

namespace {

// Bytes in the stream's buffer that its reader has not taken yet (glibc's read pointers).
uint64_t Buffered(std::FILE* f) {
    return f != nullptr ? static_cast<uint64_t>(f->_IO_read_end - f->_IO_read_ptr) : 0;
}

}  // namespace

uint64_t Input::Consumed() const { return state->taken - state->pending - Buffered(file); }

bool Input::Unread(uint64_t count) {
    const uint64_t held = std::min<uint64_t>(state->taken - state->floor, HISTORY_SIZE);
    const uint64_t buffered = Buffered(file);
    const uint64_t back = state->pending + buffered + count;
    if (back > held) {
        // Further back than the history (a restore on threads reads far ahead): a regular
        // file is read again from there.
        if (!S_ISREG(st.st_mode) || back > state->taken) return false;
        if (fseeko(state->below, -static_cast<off_t>(back), SEEK_CUR) != 0) return false;
        __fpurge(file);
        // Below the last HISTORY_SIZE bytes taken so far, the history's places hold later bytes.
        state->floor = state->taken > HISTORY_SIZE ? state->taken - HISTORY_SIZE : 0;
        state->taken -= back;
        state->floor = std::min(state->floor, state->taken);
        state->pending = 0;
        std::clearerr(file);
        return true;
    }
    // The buffer's bytes go back to the history with the others: read again from there.
    __fpurge(file);
    state->pending += buffered + count;
    std::clearerr(file);
    return true;
}

int Input::ReadError() const { return state->read_error; }

bool Input::CanReadTwice() const {
    return S_ISREG(st.st_mode) && state->taken == 0 && Buffered(state->below) == 0 &&
           Buffered(file) == 0 && lseek(fileno(state->below), 0, SEEK_CUR) >= 0;
}

bool Input::CrcAhead(uint32_t* crc) const {
    const int fd = fileno(state->below);
    off_t at = lseek(fd, 0, SEEK_CUR);
    std::vector<uint8_t> block(CRC_AHEAD_BLOCK);
    uint32_t reg = brima::CRC32_START;
    for (;;) {
        const ssize_t got = pread(fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        reg = brima::Crc32Update(block.data(), static_cast<std::size_t>(got), reg);
        at += got;
    }
    *crc = ~reg;
    return true;
}

namespace {
bool closed_streams[2] = {false, false};
}  // namespace

void GuardStandardStreams() {
    for (int fd = 0; fd < 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        closed_streams[fd] = true;
        const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) close(null_fd);
    }
}

bool StandardStreamClosed(int fd) { return fd >= 0 && fd < 2 && closed_streams[fd]; }

namespace {

// Opens a named file by the rules into *out; 0 or the errno of the failure.
int OpenNamed(const std::string& name, OpenRules rules, fileio::File* out) {
    if (name.find('\0') != std::string::npos) return EINVAL;
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (rules.no_follow ? O_NOFOLLOW : 0) |
                      (rules.no_wait ? O_NONBLOCK : 0);
    const int fd = open(name.c_str(), flags);
    if (fd < 0) return errno;
    struct stat st {};
    int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // Reads of what was opened without waiting wait as usual.
    if (error == 0 && rules.no_wait && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    std::FILE* f = error == 0 ? fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        if (error == 0) error = errno;
        close(fd);
        return error;
    }
    fileio::Adopt(f, out);
    return 0;
}

}  // namespace

bool OpenInput(const std::string& name, Input* in, OpenRules rules) {
    in->state = std::make_unique<InputState>();
    InputState& s = *in->state;
    if (name == "-") {
        if (StandardStreamClosed(STDIN_FILENO)) {
            errno = EBADF;
            return false;
        }
        if (fstat(STDIN_FILENO, &in->st) != 0) return false;
        if (S_ISDIR(in->st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        s.below = StandardInput();
        in->standard = true;
    } else {
        if (const int error = OpenNamed(name, rules, &s.named); error != 0) {
            errno = error;
            return false;
        }
        s.below = s.named.stream;
        fstat(fileno(s.below), &in->st);
    }

    const cookie_io_functions_t io{ReadThrough, nullptr, nullptr, CloseThrough};
    in->file = fopencookie(&s, "rb", io);
    if (in->file == nullptr) {
        CloseThrough(&s);
        errno = ENOMEM;
        return false;
    }
    std::setvbuf(in->file, nullptr, _IOFBF, STREAM_BUFFER);
    return true;
}

}  // namespace brima::cli
