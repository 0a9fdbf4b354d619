// SPDX-License-Identifier: MIT
// Requests to the main thread through GLib's default main context.
//
// Each request is a record shared by the asking thread and the dispatch callback: the asker
// waits on `finished` until `done` is set, or until `stopped` is. The callback and the stop
// both run on the main thread, so a request dispatched after the stop sees `stopped` and does
// not touch the work, whose asker may be gone by then.
#include "editor/main_thread.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace editor {

namespace {

struct Request {
    std::function<void()> work;
    bool done = false;
};

std::thread::id main_thread;
std::mutex lock;
std::condition_variable finished;
bool stopped = false;  // set once, on the main thread, when its loop has ended

gboolean Dispatch(gpointer data) {
    auto& request = *static_cast<std::shared_ptr<Request>*>(data);
    {
        std::lock_guard guard(lock);
        if (stopped) return G_SOURCE_REMOVE;
    }
    request->work();
    {
        std::lock_guard guard(lock);
        request->done = true;
    }
    finished.notify_all();
    return G_SOURCE_REMOVE;
}

void Release(gpointer data) { delete static_cast<std::shared_ptr<Request>*>(data); }

}  // namespace

void MarkMainThread() { main_thread = std::this_thread::get_id(); }

bool OnMainThread() { return std::this_thread::get_id() == main_thread; }

bool RunOnMainThread(const std::function<void()>& work) {
    if (OnMainThread()) {
        work();
        return true;
    }
    auto request = std::make_shared<Request>();
    request->work = work;
    std::unique_lock guard(lock);
    if (stopped) return false;
    // An idle source always runs in the main loop, never here (as g_main_context_invoke might).
    g_idle_add_full(G_PRIORITY_DEFAULT, Dispatch, new std::shared_ptr<Request>(request), Release);
    finished.wait(guard, [&] { return request->done || stopped; });
    return request->done;
}

void StopMainThreadWork() {
    {
        std::lock_guard guard(lock);
        stopped = true;
    }
    finished.notify_all();
}

}  // namespace editor
