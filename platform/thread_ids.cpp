// Numbering of threads: a process-wide counter and each thread's own number.
#include "platform/thread_ids.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

constexpr TID FIRST_THREAD_ID = 1;
std::atomic<TID> nextThreadId{FIRST_THREAD_ID + 1};
thread_local TID currentThreadId = 0;  // 0 until this thread has a number

bool IsFirstThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

TID NewThreadId() { return nextThreadId.fetch_add(1, std::memory_order_relaxed); }

TID CurrentThreadId() {
    if (currentThreadId == 0) currentThreadId = IsFirstThread() ? FIRST_THREAD_ID : NewThreadId();
    return currentThreadId;
}

void AdoptThreadId(TID tid) { currentThreadId = tid; }

}  // namespace platform
