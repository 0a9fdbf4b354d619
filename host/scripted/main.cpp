// SPDX-License-Identifier: MIT
// lumar-host: the editor program that LUMAREX runs in, for tests and the demo. It embeds the
// REXX interpreter, owns the server window and opens editor frames on request; what it does
// is a list of steps given on the command line and run in order (see STEPS, or run it with
// no arguments). Every step reports on the standard output. The exit status is 0 when every
// step succeeded (profiles included: they must return 0), 1 otherwise, 2 for a bad command
// line (--help prints the usage and exits 0). A profile file that does not exist is a bad
// command line, found before any step runs. Before it exits it waits for every thread that is
// still running.
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/editor_windows.h"
#include "host/host_functions.h"
#include "host/scripted/memory_windows.h"
#include "host/host_output.h"
#include "host/scripted/menu_printer.h"
#include "host/scripted/output_printer.h"
#include "host/scripted/window_printer.h"
#include "host/profile_runner.h"
#include "lumarex/host_contract.h"
#include "platform/dos.h"

namespace {

using Arguments = std::vector<std::string>;

// One row of the command line's vocabulary. ParseCommandLine takes argument_count words after the
// name, so run may index that many without checking; arguments and help are only printed. A false
// from run marks the whole program as failed but does not stop the steps after it.
struct Step {
    const char* name;
    std::size_t argument_count;
    const char* arguments;
    const char* help;
    bool (*run)(const Arguments&);
};

// Accepts decimal digits only: an empty text, a sign, a leading space or an overflowing number
// fails in from_chars, and "12x" fails because parsing stops before the end. value may have been
// changed even when the answer is false, as "12x" leaves 12 in it.
bool ParseNumber(const std::string& text, unsigned long limit, unsigned long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value <= limit;
}

// The frame numbered by the text, or NULLHANDLE (and a report) when there is none.
HWND FrameArgument(const std::string& text) {
    // The limit keeps the cast to int in range. "0" parses, but frames count from 1, so it ends in
    // the same report as an unknown number.
    unsigned long number = 0;
    const HWND frame = ParseNumber(text, 1000000, number)
                           ? host::FrameHandle(static_cast<int>(number))
                           : NULLHANDLE;
    if (frame == NULLHANDLE) host::PrintLine("no frame %s", text.c_str());
    return frame;
}

// Runs inside the WinSendMsg of the --command step, so its line comes out before that step's own
// "command sent" line.
void ReportCommand(HWND frame, host::FrameRequest kind, USHORT id) {
    host::PrintLine("%s procedure: command %u at frame %d",
                    kind == host::FrameRequest::VIEWER ? "viewer" : "editor",
                    static_cast<unsigned>(id), host::FrameNumber(frame));
}

// CreateServerWindow answers NULLHANDLE both for a second server window and for a real failure;
// asking ServerWindow first lets the two be reported apart.
bool MakeServer(const std::string& class_name) {
    if (host::ServerWindow() != NULLHANDLE) {
        host::PrintLine("server window exists already");
        return false;
    }
    const HWND server = host::CreateServerWindow(class_name);
    if (server == NULLHANDLE) {
        host::PrintLine("server window of class %s not made", class_name.c_str());
        return false;
    }
    host::PrintLine("server window %08lx of class %s", server, class_name.c_str());
    return true;
}

bool Open(host::FrameRequest request) {
    const HWND frame = host::AskForFrame(request);
    if (frame == NULLHANDLE) {
        host::PrintLine("open failed");
        return false;
    }
    host::PrintLine("frame %d: hwnd %08lx", host::FrameNumber(frame), frame);
    return true;
}

// A tid of 0 waits for whichever thread ends next, and the call stores that thread's id in it, so
// it is reset on each pass. The loop ends when the call reports an error, as it does once no other
// thread is left; threads started meanwhile are waited for too.
void WaitForThreads() {
    for (;;) {
        TID tid = 0;
        if (DosWaitThread(&tid, DCWW_WAIT) != NO_ERROR) return;
    }
}

// The order here is only that of the usage text. NamesMissingProgram and MakesServer compare some
// of these names as strings, so renaming --profile, --profile-thread, --server or --server-class
// means changing them there as well.
const Step STEPS[] = {
    {"--server", 0, "", "make the server window now, of the class LUMAREX looks for",
     [](const Arguments&) { return MakeServer(lumarex::SERVER_CLASS_NAME); }},
    {"--server-class", 1, "NAME", "make the server window now, of class NAME",
     [](const Arguments& a) { return MakeServer(a[0]); }},
    {"--profile", 1, "FILE", "run the REXX program FILE on this thread",
     [](const Arguments& a) { return host::RunProfile(a[0]); }},
    {"--profile-thread", 1, "FILE", "start the REXX program FILE on a thread of its own",
     [](const Arguments& a) { return host::StartProfileThread(a[0]); }},
    {"--open", 0, "", "ask the server window for an editor frame",
     [](const Arguments&) { return Open(host::FrameRequest::EDITOR); }},
    {"--open-viewer", 0, "", "ask for a viewer frame (same menu bar, another procedure)",
     [](const Arguments&) { return Open(host::FrameRequest::VIEWER); }},
    {"--open-bare", 0, "", "ask for a frame without a menu bar",
     [](const Arguments&) { return Open(host::FrameRequest::BARE); }},
    {"--open-many", 1, "K", "ask for K editor frames, reporting only the count",
     [](const Arguments& a) {
         unsigned long count = 0;
         if (!ParseNumber(a[0], 100000, count)) return false;
         unsigned long opened = 0;
         // A refused frame does not end the loop, so the count covers all attempts: with K of 3
         // and one refusal the step prints "opened 2 of 3 frames" and fails.
         for (unsigned long i = 0; i < count; ++i)
             if (host::AskForFrame(host::FrameRequest::EDITOR) != NULLHANDLE) ++opened;
         host::PrintLine("opened %lu of %lu frames", opened, count);
         return opened == count;
     }},
    {"--reopen", 1, "N", "have the server window return frame N once more",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         // REOPEN must answer the very handle that was passed; another frame counts as a failure
         // just as NULLHANDLE does.
         if (frame == NULLHANDLE || host::AskForFrame(host::FrameRequest::REOPEN, frame) != frame)
             return false;
         host::PrintLine("frame %s returned again", a[0].c_str());
         return true;
     }},
    {"--print", 1, "N", "print frame N's menu bar as a tree",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         if (frame == NULLHANDLE) return false;
         host::PrintMenuBar(host::FrameNumber(frame), frame);
         return true;
     }},
    {"--command", 2, "N ID", "choose command ID at frame N (WM_COMMAND from its menu)",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         unsigned long id = 0;
         // A command id has 16 bits, hence the limit. The cast to SHORT below keeps the bits, so
         // 0xffff arrives whole in the message.
         if (frame == NULLHANDLE || !ParseNumber(a[1], 0xffff, id)) return false;
         // The message's result is not looked at: the step succeeds once the command was sent,
         // whether or not anything acted on it.
         WinSendMsg(frame, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(id)),
                    MPFROM2SHORT(CMDSRC_MENU, FALSE));
         host::PrintLine("frame %s: command %lu sent", a[0].c_str(), id);
         return true;
     }},
    {"--open-file", 1, "FILE", "open an editor frame on FILE, as LumarOpenFile does",
     [](const Arguments& a) {
         HWND frame = NULLHANDLE;
         std::string error;
         if (host::OpenMemoryWindow(a[0], frame, error) != host::WindowAnswer::DONE) {
             host::PrintLine("cannot open %s: %s", a[0].c_str(), error.c_str());
             return false;
         }
         host::PrintLine("frame %d: hwnd %08lx", host::FrameNumber(frame), frame);
         return true;
     }},
    {"--show", 1, "N", "print frame N's file name, status line, selection and text",
     [](const Arguments& a) {
         host::MemoryWindow window;
         const HWND frame = FrameArgument(a[0]);
         if (frame == NULLHANDLE || !host::ViewMemoryWindow(frame, window)) return false;
         host::PrintWindow(a[0], window);
         return true;
     }},
    {"--select", 3, "N A B", "select bytes A up to B of frame N's text",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         unsigned long from = 0, to = 0;
         // With ULONG_MAX as the limit ParseNumber checks only the form of A and B; how they
         // relate to the text is left to SelectInMemoryWindow.
         return frame != NULLHANDLE && ParseNumber(a[1], ULONG_MAX, from) &&
                ParseNumber(a[2], ULONG_MAX, to) && host::SelectInMemoryWindow(frame, from, to);
     }},
    {"--close", 1, "N", "close frame N",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         if (frame == NULLHANDLE || !host::CloseMemoryWindow(frame)) return false;
         // Prints the number as it was typed, because FrameNumber answers 0 once the frame is
         // closed.
         host::PrintLine("frame %s closed", a[0].c_str());
         return true;
     }},
    {"--output", 0, "", "from now on print what programs write and how many macros run",
     [](const Arguments&) {
         // Lines written before this step are not printed, so it belongs ahead of the steps whose
         // output is wanted.
         host::PrintProgramOutput();
         return true;
     }},
    {"--wait-running", 2, "N K", "wait (up to a minute) until K macros of frame N run",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         unsigned long count = 0;
         if (frame == NULLHANDLE || !ParseNumber(a[1], 100000, count)) return false;
         // The running counts are kept without --output too, so this step does not depend on it.
         if (!host::WaitForRunningMacros(frame, count, 60)) {
             host::PrintLine("frame %s: not %lu macros running", a[0].c_str(), count);
             return false;
         }
         return true;
     }},
    {"--wait-said", 2, "N TEXT", "wait (up to a minute) until a macro of frame N has said TEXT",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         if (frame == NULLHANDLE) return false;
         if (!host::WaitForSaidLine(frame, a[1], 60)) {
             host::PrintLine("frame %s: nothing said %s", a[0].c_str(), a[1].c_str());
             return false;
         }
         return true;
     }},
    {"--stop", 1, "N", "halt the macros running for frame N (Macros > Stop)",
     [](const Arguments& a) {
         const HWND frame = FrameArgument(a[0]);
         if (frame == NULLHANDLE) return false;
         // This only asks the macros to halt and does not wait for them; a --wait-running step
         // with K of 0 can follow to see them end. Asking none is a success as well.
         host::PrintLine("frame %s: %lu macros asked to halt", a[0].c_str(),
                         host::HaltFrameMacros(frame));
         return true;
     }},
    {"--note", 1, "TEXT", "print TEXT (for a demo's headings)",
     [](const Arguments& a) {
         // TEXT goes through "%s" so that a percent sign in it is printed as it stands.
         host::PrintLine("%s", a[0].c_str());
         return true;
     }},
    {"--wait", 0, "", "wait until every macro and profile thread has ended",
     [](const Arguments&) {
         // A profile thread that failed does not fail this step; main picks that up at the end
         // through ProfileThreadsFailed.
         WaitForThreads();
         host::PrintLine("threads finished");
         return true;
     }},
};

const Step* FindStep(const char* name) {
    for (const Step& step : STEPS)
        if (std::strcmp(step.name, name) == 0) return &step;
    return nullptr;
}

constexpr const char* HELP_OPTION = "--help";
constexpr int BAD_COMMAND_LINE = 2;

void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: lumar-host STEP...\n       lumar-host --help\n");
    for (const Step& step : STEPS)
        std::fprintf(to, "  %-16s %-6s %s\n", step.name, step.arguments, step.help);
    std::fprintf(
        to,
        "Without --server or --server-class the server window is made first.\n"
        "Programs may call the host functions (LumarQueryText and the others) on frames.\n");
}

// A step that runs a program file names one that must be there.
bool NamesMissingProgram(const Step& step, const Arguments& arguments) {
    // Only the steps that run a program are checked ahead. A missing file for --open-file is left
    // to that step, which reports it when it runs.
    const bool runs_file =
        std::strcmp(step.name, "--profile") == 0 || std::strcmp(step.name, "--profile-thread") == 0;
    if (!runs_file || std::filesystem::is_regular_file(arguments[0])) return false;
    std::fprintf(stderr, "lumar-host: %s %s: no such file\n", step.name, arguments[0].c_str());
    return true;
}

// step points into STEPS, which lasts as long as the program; the arguments are copies of the
// words.
struct PlannedStep {
    const Step* step;
    Arguments arguments;
};

// Both failures end with BAD_COMMAND_LINE, but only MISUSED prints the usage; for MISSING_PROGRAM
// the line naming the file is enough.
enum class CommandLine { PLANNED, MISUSED, MISSING_PROGRAM };

// Plans the whole command line before anything runs, so a mistake in the last step keeps the first
// from running. The plan is complete only when the answer is PLANNED.
CommandLine ParseCommandLine(int argc, char** argv, std::vector<PlannedStep>& plan) {
    for (int i = 1; i < argc;) {
        const Step* step = FindStep(argv[i]);
        if (step == nullptr) {
            std::fprintf(stderr, "lumar-host: unknown step %s\n", argv[i]);
            return CommandLine::MISUSED;
        }
        // i is below argc here, so the count of words left cannot be negative and the cast is
        // harmless. For "lumar-host --command 1", argc is 3 and i is 1: one word is left where two
        // are needed.
        if (static_cast<std::size_t>(argc - i - 1) < step->argument_count) {
            std::fprintf(stderr, "lumar-host: %s needs %s\n", step->name, step->arguments);
            return CommandLine::MISUSED;
        }
        // Words in argument position are taken as they are, even when they look like a step:
        // "--note --wait" prints "--wait" and waits for nothing.
        PlannedStep planned{step, Arguments(argv + i + 1, argv + i + 1 + step->argument_count)};
        if (NamesMissingProgram(*step, planned.arguments)) return CommandLine::MISSING_PROGRAM;
        plan.push_back(std::move(planned));
        i += 1 + static_cast<int>(step->argument_count);
    }
    // A command line without steps gives an empty plan and so leads to the usage text.
    return plan.empty() ? CommandLine::MISUSED : CommandLine::PLANNED;
}

bool MakesServer(const PlannedStep& planned) {
    return std::strcmp(planned.step->name, "--server") == 0 ||
           std::strcmp(planned.step->name, "--server-class") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --help counts only when it stands alone; next to other words it is looked up as a step and
    // refused as unknown.
    if (argc == 2 && std::strcmp(argv[1], HELP_OPTION) == 0) {
        PrintUsage(stdout);
        return 0;
    }
    std::vector<PlannedStep> plan;
    switch (ParseCommandLine(argc, argv, plan)) {
        case CommandLine::PLANNED: break;
        case CommandLine::MISUSED: PrintUsage(stderr); return BAD_COMMAND_LINE;
        case CommandLine::MISSING_PROGRAM: return BAD_COMMAND_LINE;
    }
    // Only the menus and the command listener are set here; ListenToPrograms adds its own
    // listeners to setup, so it must come before SetFrameSetup, which in turn must come before any
    // server window is made.
    host::FrameSetup setup{host::ScriptedHostMenus(), ReportCommand};
    host::ListenToPrograms(setup);
    host::SetFrameSetup(setup);
    host::InstallMemoryWindows();
    // Has to precede the steps, since a profile run by one of them may call the host functions.
    host::OfferHostFunctions();
    bool ok = true;
    bool server_step_given = false;
    for (const PlannedStep& planned : plan)
        server_step_given = server_step_given || MakesServer(planned);
    // The whole plan is searched first, so a --server step placed late delays the window: with
    // "--profile a.rexx --server" the profile runs while there is none. If this default window
    // cannot be made, the steps still run but the exit status is 1.
    if (!server_step_given) ok = MakeServer(lumarex::SERVER_CLASS_NAME);
    for (const PlannedStep& planned : plan) {
        if (!planned.step->run(planned.arguments)) {
            host::PrintLine("step %s failed", planned.step->name);
            ok = false;
        }
    }
    // ProfileThread stores its failure before it ends, so the flag is final only after this wait.
    // The wait also comes before the windows are destroyed because macros and profiles still
    // running may use them.
    WaitForThreads();
    if (host::ProfileThreadsFailed()) ok = false;
    host::DestroyEditorWindows();
    return ok ? 0 : 1;
}
