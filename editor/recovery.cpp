// SPDX-License-Identifier: MIT
// The signal thread, the recovery copies and their restoring.
#include "editor/recovery.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_window.h"
#include "host/text_file.h"

namespace editor {

namespace {

// Ends the editor on a termination signal after keeping the unsaved texts, and offers them again
// at the next start. One thread waits for the signals and hands over to the main loop, which
// writes the copies and then ends the process; the thread ends it itself when that takes longer
// than the grace time. A copy is one file holding a header, the window's file name and the text,
// and it is offered only when all three parts are well formed. The signal number passes between
// the two threads in one atomic.
constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned GRACE_SECONDS = 3;  // for the main loop to write the copies
constexpr const char* FOLDER = "lumar";
constexpr const char* SUFFIX = ".recovery";
constexpr const char* HEADER = "lumar recovery copy\n";

std::atomic<int> ending_signal{0};

sigset_t EndSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : END_SIGNALS) sigaddset(&set, number);
    return set;
}

// A child started by a macro (the interpreter's ADDRESS) gets the signals as usual.
void UnblockInChild() {
    // The signal mask is inherited through fork and kept by exec, so without this a child would
    // start with the three signals blocked.
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Ends the process by the signal itself, so the parent sees a death by signal and not an exit
// code. The default action must be back and the signal unblocked in this thread before raise,
// which sends to the calling thread. Should raise return, _Exit still ends it: for SIGTERM, 15,
// with 128 + 15 = 143.
[[noreturn]] void EndBy(int number) {
    std::fflush(stdout);
    std::fflush(stderr);
    signal(number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(number);
    std::_Exit(128 + number);
}

// Runs in the main loop, where the windows may be used. EndBy does not return, so no value is
// given back to GLib.
gboolean EndFromMainLoop(gpointer) {
    WriteRecoveryCopies();
    EndBy(ending_signal.load());
}

void* WaitForSignals(void*) {
    const sigset_t set = EndSignals();
    int number = 0;
    while (sigwait(&set, &number) != 0) {}
    // Stored before the source is added, as EndFromMainLoop may run at once and reads it.
    ending_signal.store(number);
    g_idle_add_full(G_PRIORITY_HIGH, EndFromMainLoop, nullptr, nullptr);
    // Normally the process ends during this sleep; coming back from it means the main loop did not
    // finish in 3 seconds.
    sleep(GRACE_SECONDS);
    std::fprintf(stderr, "lumar: ended by signal %d before the changed texts could be kept\n",
                 number);
    EndBy(number);
}

// A relative XDG_STATE_HOME is passed over for HOME. The path is empty when neither serves, and
// callers must check for that: joined to a file name, an empty path would point into the current
// directory.
std::filesystem::path Folder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return std::filesystem::path(state) / FOLDER;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local/state" / FOLDER;
    return {};
}

// Two digits a byte, the high half first: "a", 0x61, gives "61" and a newline gives "0a". A file
// name holding a newline thus stays on its one line in the copy.
std::string Hex(const std::string& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

// The reverse of Hex. An odd length or a character that is no hexadecimal digit fails, and bytes
// may then hold part of a result. An empty string succeeds and gives the empty name of an unnamed
// text.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = g_ascii_xdigit_value(hex[i]), low = g_ascii_xdigit_value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if 4 of 10 are taken, done becomes 4 and the
        // next call offers the other 6.
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A copy: the header, the window's file name in hexadecimal ("" for an unnamed text) on a line
// of its own, then the text as UTF-8.
struct Copy {
    std::filesystem::path path;
    std::string file;
    std::string text;
};

std::vector<Copy> ReadCopies() {
    std::vector<Copy> copies;
    const std::filesystem::path folder = Folder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != SUFFIX) continue;
        std::string bytes, reason;
        if (host::ReadFileBytes(entry.path().string(), bytes, reason) != host::FileReadResult::READ)
            continue;
        const std::size_t header = std::strlen(HEADER);
        // Searched from behind the header, so this is the newline that closes the name and not the
        // header's own.
        const std::size_t name_end = bytes.find('\n', header);
        Copy copy{entry.path(), {}, {}};
        // The tests run in this order so that substr is reached only with a whole header and a
        // closed name line; a shorter file is skipped.
        if (bytes.compare(0, header, HEADER) != 0 || name_end == std::string::npos ||
            !FromHex(bytes.substr(header, name_end - header), copy.file))
            continue;
        copy.text = bytes.substr(name_end + 1);
        // GTK text buffers take only valid UTF-8, so a damaged copy stays on disk and is not
        // offered.
        if (!g_utf8_validate_len(copy.text.data(), copy.text.size(), nullptr)) continue;
        copies.push_back(std::move(copy));
    }
    // Directory order is unspecified; sorted, the list in the question and the windows follow one
    // fixed order.
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return a.path < b.path; });
    return copies;
}

void Restore(const Copy& copy) {
    std::string error;
    // When the named file cannot be opened, the text goes into an unnamed window instead.
    EditorWindow* window = copy.file.empty() ? nullptr : OpenEditorWindow(copy.file, error);
    const bool named = window != nullptr;
    if (window == nullptr) window = OpenEditorWindow("", error);
    if (window == nullptr) {
        std::fprintf(stderr, "lumar: cannot restore %s: %s\n", copy.path.c_str(), error.c_str());
        return;
    }
    // One undo step: undoing it shows the file as it is on disk.
    ReplaceWindowText(*window, copy.text);
    SetStatus(*window, named ? "Restored the text that was not saved; Save writes it to the file"
                             : "Restored the unsaved text of " + (copy.file.empty()
                                                                      ? std::string("a new window")
                                                                      : DisplayName(copy.file)));
    // Removed only once the text is in a window; the early return above leaves the copy for
    // another start.
    std::error_code gone;
    std::filesystem::remove(copy.path, gone);
}

}  // namespace

void WatchEndSignals() {
    const sigset_t set = EndSignals();
    // A new thread inherits the mask of the one that makes it, so blocking here covers the threads
    // started later.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_atfork(nullptr, nullptr, UnblockInChild);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, WaitForSignals, nullptr) == 0) pthread_detach(thread);
}

bool WriteRecoveryCopies() {
    std::vector<EditorWindow*> changed;
    for (EditorWindow* window : EditorWindows())
        if (IsModified(*window)) changed.push_back(window);
    if (changed.empty()) return true;
    const std::filesystem::path folder = Folder();
    if (folder.empty() || g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "lumar: no folder for recovery copies (%s): changed texts are lost\n",
                     folder.c_str());
        return false;
    }
    bool all = true;
    int index = 0;
    for (EditorWindow* window : changed) {
        // Process id, running number and time in microseconds, so two windows written in the same
        // microsecond still differ by their number.
        const std::filesystem::path path =
            folder / (std::to_string(getpid()) + "-" + std::to_string(++index) + "-" +
                      std::to_string(g_get_real_time()) + SUFFIX);
        // O_EXCL refuses to write over an existing copy, and 0600 lets only the owner read the
        // text.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const std::string bytes = HEADER + Hex(window->file) + "\n" + WindowText(*window);
        // A copy counts as written only after fsync succeeds. One failure does not stop the loop:
        // the other windows still get theirs.
        const bool written = fd >= 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
        if (fd >= 0) close(fd);
        if (!written) {
            all = false;
            std::fprintf(stderr, "lumar: cannot write the recovery copy %s: %s\n", path.c_str(),
                         std::strerror(errno));
        } else {
            std::fprintf(
                stderr, "lumar: the changed text of %s is kept in %s\n",
                window->file.empty() ? "an unnamed window" : DisplayName(window->file).c_str(),
                path.c_str());
        }
    }
    return all;
}

void OfferRecoveredTexts() {
    const std::vector<Copy> copies = ReadCopies();
    if (copies.empty()) return;
    std::string names;
    for (const Copy& copy : copies)
        names += "\n    " + (copy.file.empty() ? std::string("Untitled") : DisplayName(copy.file));
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "lumar ended before these texts were saved:%s\n\nRestore them? Each opens in a window of its own, "
        "not saved: the files stay as they are until you save them.",
        names.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Unsaved texts - lumar");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Discard", GTK_RESPONSE_REJECT, "_Later",
                           GTK_RESPONSE_CANCEL, "_Restore", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    const gint answer = RunDialog(nullptr, dialog);
    gtk_widget_destroy(dialog);
    // An answer other than Restore or Discard, such as Later, touches no copy, so they are offered
    // again at the next start.
    for (const Copy& copy : copies) {
        if (answer == GTK_RESPONSE_ACCEPT) {
            Restore(copy);
        } else if (answer == GTK_RESPONSE_REJECT) {
            std::error_code error;
            std::filesystem::remove(copy.path, error);
        }
    }
}

}  // namespace editor
