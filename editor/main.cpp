// SPDX-License-Identifier: MIT
// lumar: the windowed editor that LUMAREX extends.
//
//   lumar [--profile FILE]... [[+LINE] FILE]...
//
// At start it makes the server window, runs the profiles to their end (each --profile FILE,
// else the user's profile.rexx in $XDG_CONFIG_HOME/lumar or ~/.config/lumar when it exists),
// offers the texts an earlier run kept when a signal ended it, then opens one editor window
// per FILE (at line LINE when given), or an empty one. It ends when its last window is
// closed, or by SIGTERM, SIGINT or SIGHUP after keeping the changed texts. Macros still running
// then are not waited for: the editor never waits for a macro.
// Exit status 0, 1 when it could not start (no display, no window), 2 for a bad command line.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_menus.h"
#include "editor/editor_window.h"
#include "editor/gtk_window_service.h"
#include "editor/macro_pane.h"
#include "editor/main_thread.h"
#include "editor/recovery.h"
#include "editor/window_commands.h"
#include "host/editor_windows.h"
#include "host/host_functions.h"
#include "host/profile_runner.h"
#include "lumarex/host_contract.h"
#include "platform/dos.h"

namespace {

constexpr int EXIT_NOT_STARTED = 1;
constexpr int EXIT_BAD_COMMAND_LINE = 2;
constexpr const char* PROFILE_OPTION = "--profile";
constexpr const char* USER_PROFILE = "lumar/profile.rexx";  // below the user's configuration folder

constexpr const char* USAGE =
    "usage: lumar [--profile FILE]... [[+LINE] FILE]...\n"
    "Opens an editor window on each FILE (an empty one without), at line LINE when given.\n"
    "Before that it runs each REXX profile FILE, or else $XDG_CONFIG_HOME/lumar/profile.rexx\n"
    "(~/.config/lumar/...) when that exists. Profiles add menu items through LUMAREX; macros\n"
    "reach the window through the host functions LumarQueryText, LumarSetText,\n"
    "LumarInsertText, LumarQuerySelection, LumarQueryFile, LumarSetStatus and LumarOpenFile.\n"
    "SIGTERM, SIGINT and SIGHUP end it after keeping changed texts for the next start.\n";

struct FileToOpen {
    std::string file;
    int line = 0;  // 0: at the start
};

struct CommandLine {
    std::vector<std::string> profiles;
    std::vector<FileToOpen> files;
    bool help = false;
};

// "+LINE": a line number from 1, for the FILE after it.
bool LineArgument(const std::string& argument, int& line) {
    if (argument.size() < 2 || argument[0] != '+' || argument.size() > 10) return false;
    if (argument.find_first_not_of("0123456789", 1) != std::string::npos) return false;
    line = std::atoi(argument.c_str() + 1);
    return line > 0;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
    bool options = true;
    int at_line = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && LineArgument(argument, at_line)) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "lumar: %s needs a FILE after it\n", argument.c_str());
                return false;
            }
        } else if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            line.help = true;
        } else if (options && argument == PROFILE_OPTION) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "lumar: %s needs a FILE\n", PROFILE_OPTION);
                return false;
            }
            line.profiles.push_back(argv[++i]);
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "lumar: unknown option %s\n", argument.c_str());
            return false;
        } else {
            line.files.push_back({argument, at_line});
            at_line = 0;
        }
    }
    return true;
}

// The user's profile when no --profile was given and it exists; else none.
std::vector<std::string> DefaultProfiles() {
    std::filesystem::path folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        folder = std::filesystem::path(home) / ".config";
    if (folder.empty()) return {};
    std::error_code error;
    const auto profile = folder / USER_PROFILE;
    if (!std::filesystem::is_regular_file(profile, error)) return {};
    return {profile.string()};
}

// A profile that stops early is reported on the standard error and in the macro output pane,
// since the menu items it had not added yet are missing.
void RunProfiles(const std::vector<std::string>& profiles) {
    for (const std::string& profile : profiles) {
        const host::ProgramRun run = host::RunProgram(profile);
        std::string problem;
        if (run.interpreter_result != 0)
            problem = "did not run to its end (interpreter error " +
                      std::to_string(static_cast<long>(run.interpreter_result)) +
                      "): the menu items it had not added yet are missing";
        else if (run.return_code != 0)
            problem = "returned " + std::to_string(run.return_code);
        if (problem.empty()) continue;
        std::fprintf(stderr, "lumar: profile %s %s\n", profile.c_str(), problem.c_str());
        host::TellProfileOutput(profile, rexx::OutputKind::TRACE, "the profile " + problem);
    }
}

// True when at least one window is open afterwards.
bool OpenStartWindows(const std::vector<FileToOpen>& files) {
    for (const FileToOpen& file : files) {
        std::string error;
        if (editor::OpenEditorWindow(file.file, error, file.line) == nullptr)
            editor::ShowError(nullptr, "cannot open " + error);
    }
    if (editor::EditorWindows().empty()) {
        std::string error;
        if (editor::OpenEditorWindow("", error) == nullptr) editor::ShowError(nullptr, error);
    }
    return !editor::EditorWindows().empty();
}

// Collects the threads that have ended; true when none is still running.
bool EveryThreadEnded() {
    for (;;) {
        TID tid = 0;
        const APIRET rc = DosWaitThread(&tid, DCWW_NOWAIT);
        if (rc == ERROR_INVALID_THREADID) return true;
        if (rc != NO_ERROR) return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    editor::WatchEndSignals();
    CommandLine line;
    if (!ParseCommandLine(argc, argv, line)) {
        std::fputs(USAGE, stderr);
        return EXIT_BAD_COMMAND_LINE;
    }
    if (line.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    for (const std::string& profile : line.profiles) {
        if (!std::filesystem::is_regular_file(profile)) {
            std::fprintf(stderr, "lumar: %s %s: no such file\n", PROFILE_OPTION, profile.c_str());
            return EXIT_BAD_COMMAND_LINE;
        }
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "lumar: cannot open the display\n");
        return EXIT_NOT_STARTED;
    }
    g_set_application_name("lumar");
    editor::MarkMainThread();
    host::FrameSetup setup{editor::EditorMenus(), editor::QueueHostCommand};
    editor::ListenToMacros(setup);
    host::SetFrameSetup(setup);
    host::SetWindowService(editor::ServeWindowRequest);
    host::OfferHostFunctions();
    if (host::CreateServerWindow(lumarex::SERVER_CLASS_NAME) == NULLHANDLE) {
        std::fprintf(stderr, "lumar: the server window could not be made\n");
        return EXIT_NOT_STARTED;
    }
    RunProfiles(line.profiles.empty() ? DefaultProfiles() : line.profiles);
    editor::OfferRecoveredTexts();
    const int status = OpenStartWindows(line.files) ? 0 : EXIT_NOT_STARTED;
    if (status == 0) gtk_main();

    editor::StopMainThreadWork();
    host::DestroyEditorWindows();
    std::fflush(stdout);
    std::fflush(stderr);
    // A macro still inside the interpreter would meet its static data being torn down.
    if (!EveryThreadEnded()) std::_Exit(status);
    return status;
}
