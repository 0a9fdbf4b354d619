// SPDX-License-Identifier: MIT
// Numbering of threads: a process-wide counter and each thread's own number.
#include "platform/thread_ids.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

constexpr TID FIRST_THREAD_ID = 1;
std::atomic<TID> next_thread_id{FIRST_THREAD_ID + 1};
thread_local TID current_thread_id = 0;  // 0 until this thread has a number

bool IsFirstThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

TID NewThreadId() { return next_thread_id.fetch_add(1, std::memory_order_relaxed); }

TID CurrentThreadId() {
    if (current_thread_id == 0)
        current_thread_id = IsFirstThread() ? FIRST_THREAD_ID : NewThreadId();
    return current_thread_id;
}

void AdoptThreadId(TID tid) { current_thread_id = tid; }

}  // namespace platform
