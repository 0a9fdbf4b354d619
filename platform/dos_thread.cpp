// SPDX-License-Identifier: MIT
// DosCreateThread and DosWaitThread over POSIX threads.
//
// Every started thread has a record here until it has ended and been collected: by a
// DosWaitThread for it or for any thread, or, when nobody waits for it, by the next
// DosCreateThread. Collecting joins the POSIX thread, which gives back its stack; the join
// happens after the record has left the table and with the lock released.
//
// Waiters sleep on one condition and are all woken whenever the table changes in a way that
// may decide a wait: a thread ended, or records left the table. A waiter for any thread that
// found only ended threads with waiters of their own must learn when those are collected, or
// it would sleep on an empty table instead of answering ERROR_INVALID_THREADID.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/dos.h"
#include "platform/thread_ids.h"
#include "platform/wait_hooks.h"

namespace {

constexpr ULONG KNOWN_CREATE_FLAGS = 0x0002;  // STACK_COMMITTED: every stack is committed anyway
constexpr std::size_t PAGE_BYTES = 4096;

struct ThreadRecord {
    pthread_t thread{};
    bool ended = false;
    int waiters = 0;  // DosWaitThread calls waiting for this thread by its id
};

struct ThreadTable {
    std::mutex lock;
    std::condition_variable thread_ended;
    std::map<TID, ThreadRecord> threads;
};

ThreadTable& Threads() {
    static ThreadTable table;
    return table;
}

std::atomic<platform::WaitHook> wait_hook{nullptr};

void AtWaitPoint(platform::WaitPoint point) {
    if (platform::WaitHook hook = wait_hook.load(std::memory_order_acquire)) hook(point);
}

struct StartBlock {
    PFNTHREAD proc;
    ULONG parameter;
    TID tid;
};

void* ThreadBody(void* raw) {
    const StartBlock start = *static_cast<StartBlock*>(raw);
    delete static_cast<StartBlock*>(raw);
    platform::AdoptThreadId(start.tid);
    start.proc(start.parameter);
    ThreadTable& table = Threads();
    {
        std::lock_guard guard(table.lock);
        table.threads[start.tid].ended = true;
    }
    table.thread_ended.notify_all();
    return nullptr;
}

std::size_t StackBytesFor(ULONG asked) {
    std::size_t system_default = 0;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &system_default);
        pthread_attr_destroy(&attributes);
    }
    const std::size_t bytes =
        std::max<std::size_t>({asked, THREAD_MIN_STACK_BYTES, system_default});
    return (bytes + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
}

// Takes out of the table every thread that ended and that nobody waits for by id.
std::vector<pthread_t> TakeUnwaitedEnded(ThreadTable& table) {
    std::vector<pthread_t> ended;
    for (auto it = table.threads.begin(); it != table.threads.end();) {
        if (it->second.ended && it->second.waiters == 0) {
            ended.push_back(it->second.thread);
            it = table.threads.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void JoinAll(const std::vector<pthread_t>& threads) {
    for (pthread_t thread : threads) pthread_join(thread, nullptr);
}

APIRET WaitForAny(PTID tid, ULONG option) {
    ThreadTable& table = Threads();
    std::unique_lock lock(table.lock);
    for (;;) {
        if (table.threads.empty()) return ERROR_INVALID_THREADID;
        for (auto it = table.threads.begin(); it != table.threads.end(); ++it) {
            if (it->second.ended && it->second.waiters == 0) {
                const pthread_t thread = it->second.thread;
                *tid = it->first;
                table.threads.erase(it);
                lock.unlock();
                pthread_join(thread, nullptr);
                return NO_ERROR;
            }
        }
        if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
        AtWaitPoint(platform::WaitPoint::WAIT_FOR_ANY_SLEEPS);
        table.thread_ended.wait(lock);
    }
}

APIRET WaitForOne(TID tid, ULONG option) {
    if (tid == platform::CurrentThreadId()) return ERROR_INVALID_THREADID;
    ThreadTable& table = Threads();
    std::unique_lock lock(table.lock);
    auto found = table.threads.find(tid);
    if (found == table.threads.end()) return ERROR_INVALID_THREADID;
    ThreadRecord& record = found->second;  // stays put while waiters > 0
    if (!record.ended && option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    ++record.waiters;
    if (!record.ended) {
        AtWaitPoint(platform::WaitPoint::WAIT_FOR_ONE_SLEEPS);
        table.thread_ended.wait(lock, [&record] { return record.ended; });
    }
    if (wait_hook.load(std::memory_order_acquire) != nullptr) {
        lock.unlock();
        AtWaitPoint(platform::WaitPoint::WAIT_FOR_ONE_WOKE);
        lock.lock();
    }
    if (--record.waiters > 0) return NO_ERROR;  // the last waiter collects it
    const pthread_t thread = record.thread;
    table.threads.erase(found);
    lock.unlock();
    table.thread_ended.notify_all();  // a waiter for any thread may have been waiting on this one
    pthread_join(thread, nullptr);
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosCreateThread(PTID tid, PFNTHREAD proc, ULONG parameter, ULONG flags,
                                ULONG stack_bytes) {
    if (tid == nullptr || proc == nullptr || (flags & ~KNOWN_CREATE_FLAGS) != 0)
        return ERROR_INVALID_PARAMETER;
    ThreadTable& table = Threads();
    std::vector<pthread_t> ended;
    APIRET rc = NO_ERROR;
    try {
        std::lock_guard guard(table.lock);
        ended = TakeUnwaitedEnded(table);
    } catch (...) {
        // Collecting is only housekeeping; the next call tries again.
    }
    if (!ended.empty()) table.thread_ended.notify_all();  // the table may now be empty
    JoinAll(ended);

    auto* start = new (std::nothrow) StartBlock{proc, parameter, platform::NewThreadId()};
    if (start == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete start;
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    pthread_attr_setstacksize(&attributes, StackBytesFor(stack_bytes));
    try {
        // The record is in place before the thread can end and look for it.
        std::lock_guard guard(table.lock);
        ThreadRecord& record = table.threads[start->tid];
        const TID new_tid = start->tid;
        if (pthread_create(&record.thread, &attributes, ThreadBody, start) != 0) {
            table.threads.erase(new_tid);
            delete start;
            rc = ERROR_NOT_ENOUGH_MEMORY;
        } else {
            *tid = new_tid;
        }
    } catch (...) {
        delete start;
        rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    pthread_attr_destroy(&attributes);
    return rc;
}

APIRET APIENTRY DosWaitThread(PTID tid, ULONG option) {
    if (tid == nullptr || (option != DCWW_WAIT && option != DCWW_NOWAIT))
        return ERROR_INVALID_PARAMETER;
    try {
        return *tid == 0 ? WaitForAny(tid, option) : WaitForOne(*tid, option);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // extern "C"

namespace platform {

void SetWaitHook(WaitHook hook) { wait_hook.store(hook, std::memory_order_release); }

}  // namespace platform
