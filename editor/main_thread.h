// SPDX-License-Identifier: MIT
// Work that other threads ask of the GTK main thread, run there while they wait.
//
// GTK may only be used from the thread that runs its main loop. A macro thread that wants
// something of a window hands the work to that thread and sleeps until it has run. The main
// thread itself runs such work at once. Once the main loop has ended, nothing more is run:
// waiting threads wake and are told so, and later requests are refused at once, so a macro
// still running when the editor quits never waits for ever.
#pragma once

#include <functional>

namespace editor {

// Called by main before the first request can come: this thread is the main thread.
void MarkMainThread();
bool OnMainThread();

// Runs `work` on the main thread and returns when it has run (true), or when it never will
// because the main loop has ended (false).
bool RunOnMainThread(const std::function<void()>& work);

// Called on the main thread after its loop has ended.
void StopMainThreadWork();

}  // namespace editor
