// SPDX-License-Identifier: MIT
// Base services: process and thread blocks, memory shared with the interpreter's allocator,
// threads with a stack floor, and waiting for threads.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/dos.h"
#include "rexx/rexx_api.h"

namespace {

// Checks the Dos calls by comparing their answers with what getpid, the pthread attributes and the
// interpreter's allocator report. A thread function gets its argument as a ULONG, which can carry
// a pointer to a report on its creator's stack, so the creator waits for the thread before it
// reads the report or lets it go. Threads not yet waited for form state shared between tests,
// which is why the waiting test first collects whatever earlier tests left behind.
TEST(InfoBlocks, GiveThisProcessAndNumberTheFirstThreadOne) {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
    EXPECT_EQ(pib->pib_ulpid, static_cast<PID>(getpid()));
    EXPECT_EQ(pib->pib_ulppid, static_cast<PID>(getppid()));
    // Relies on gtest running this body on the thread that started the tests; from a worker thread
    // the number would differ, as the check on other shows.
    EXPECT_EQ(tib->tib_ultid, 1u);
    TID other = 0;
    std::thread([&other] {
        PTIB thread_block = nullptr;
        DosGetInfoBlocks(&thread_block, nullptr);
        other = thread_block->tib_ultid;
    }).join();
    EXPECT_NE(other, 1u);
    EXPECT_NE(other, 0u);
    EXPECT_EQ(DosGetInfoBlocks(nullptr, nullptr), NO_ERROR);
}

TEST(AllocMem, RefusesUnknownFlagsNoAccessZeroBytesAndNoPointer) {
    // PAG_COMMIT alone is refused because it grants no access, while PAG_READ alone passes. The
    // 0x1000 row shows that a valid flag does not excuse an unknown one beside it.
    const struct {
        ULONG bytes;
        ULONG flags;
        APIRET rc;
    } cases[] = {
        {21, PAG_COMMIT | PAG_READ | PAG_WRITE, NO_ERROR},
        {1, PAG_READ, NO_ERROR},
        {4096, PAG_WRITE | OBJ_TILE, NO_ERROR},
        {21, PAG_COMMIT, ERROR_INVALID_PARAMETER},
        {21, 0, ERROR_INVALID_PARAMETER},
        {21, PAG_READ | 0x1000, ERROR_INVALID_PARAMETER},
        {0, PAG_READ | PAG_WRITE, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        PVOID block = nullptr;
        EXPECT_EQ(DosAllocMem(&block, c.bytes, c.flags), c.rc)
            << c.bytes << " bytes, flags " << c.flags;
        // The pointer starts null on each pass, so a refused call must also leave it null.
        EXPECT_EQ(block != nullptr, c.rc == NO_ERROR);
        if (block != nullptr) {
            // Fills the whole requested size, even in the row that asked for PAG_READ alone, so
            // the block must be writable whatever access was named.
            std::memset(block, 0xab, c.bytes);
            EXPECT_EQ(DosFreeMem(block), NO_ERROR);
        }
    }
    EXPECT_EQ(DosAllocMem(nullptr, 21, PAG_READ), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
}

// Each side frees what the other allocated, which works only while both use the same underlying
// heap. Changing one allocator alone breaks this.
TEST(AllocMem, BlocksPassBetweenItAndTheInterpretersAllocator) {
    PVOID ours = nullptr;
    ASSERT_EQ(DosAllocMem(&ours, 64, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(RexxFreeMemory(ours), 0u);
    PVOID theirs = RexxAllocateMemory(64);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(DosFreeMem(theirs), NO_ERROR);
}

// Yields 0 when the attributes cannot be read, which makes the caller's minimum check fail instead
// of passing unnoticed.
std::size_t StackOfThisThread() {
    pthread_attr_t attributes;
    std::size_t bytes = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes;
}

// A freshly initialised attribute object carries the default size, so the value is measured on the
// running system and not written down as a constant.
std::size_t SystemDefaultStack() {
    pthread_attr_t attributes;
    std::size_t bytes = 0;
    pthread_attr_init(&attributes);
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
    return bytes;
}

struct ThreadReport {
    std::size_t stack = 0;
    TID tid = 0;
};

// The cast back to a pointer needs a ULONG as wide as a pointer. The report must stay alive until
// this function has finished.
VOID APIENTRY ReportThread(ULONG parameter) {
    auto* report = reinterpret_cast<ThreadReport*>(parameter);
    report->stack = StackOfThisThread();
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    report->tid = tib->tib_ultid;
}

TEST(CreateThread, GivesAtLeastTheMinimumStackOrTheSystemDefaultAndMoreWhenAsked) {
    // With a default of 8 MiB and a smaller minimum, asking for 65536 bytes must still give 8 MiB,
    // while asking for 32 MiB must give at least 33554432 bytes.
    const std::size_t floor = std::max<std::size_t>(THREAD_MIN_STACK_BYTES, SystemDefaultStack());
    for (ULONG asked : {ULONG{0}, ULONG{4096}, ULONG{64 * 1024}, ULONG{32 * 1024 * 1024}}) {
        ThreadReport report;
        TID tid = 0;
        ASSERT_EQ(DosCreateThread(&tid, ReportThread, reinterpret_cast<ULONG>(&report),
                                  CREATE_READY, asked),
                  NO_ERROR);
        // Must come before the checks: it ensures that the report is complete and that the thread
        // no longer uses this loop's local variable.
        ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
        EXPECT_GE(report.stack, std::max<std::size_t>(floor, asked)) << "asked " << asked;
        EXPECT_EQ(report.tid, tid) << "the thread knows the id it was given";
    }
}

TEST(CreateThread, RefusesMissingPointersAndUnknownFlags) {
    TID tid = 0;
    EXPECT_EQ(DosCreateThread(nullptr, ReportThread, 0, CREATE_READY, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, CREATE_READY, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateThread(&tid, ReportThread, 0, 1, 0), ERROR_INVALID_PARAMETER)
        << "suspended start";
}

std::atomic<bool> release{false};

VOID APIENTRY WaitForRelease(ULONG) {
    while (!release.load()) std::this_thread::yield();
}

TEST(WaitThread, WaitsForOneOrForAnyAndSaysWhenNoneIsLeft) {
    // An id of 0 asks for any thread, and success replaces it with the id collected, so it is set
    // back to 0 before each further call.
    TID none = 0;
    while (DosWaitThread(&none, DCWW_WAIT) == NO_ERROR) none = 0;  // threads of earlier tests
    none = 0;
    // The loop above stops on any error; asking again shows that the reason was that no thread was
    // left.
    EXPECT_EQ(DosWaitThread(&none, DCWW_WAIT), ERROR_INVALID_THREADID);

    // Has to be lowered before the threads are created, or they could finish before the
    // DCWW_NOWAIT checks see them running.
    release = false;
    TID first = 0;
    TID second = 0;
    ASSERT_EQ(DosCreateThread(&first, WaitForRelease, 0, CREATE_READY, 0), NO_ERROR);
    ASSERT_EQ(DosCreateThread(&second, WaitForRelease, 0, CREATE_READY, 0), NO_ERROR);
    EXPECT_NE(first, second);
    TID any = 0;
    EXPECT_EQ(DosWaitThread(&any, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    TID specific = first;
    EXPECT_EQ(DosWaitThread(&specific, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    release = true;
    // Both threads are now free to end in either order. Collecting the first by its id leaves only
    // the second for the wait for any thread below.
    EXPECT_EQ(DosWaitThread(&specific, DCWW_WAIT), NO_ERROR);
    any = 0;
    EXPECT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(any, second);
    any = 0;
    EXPECT_EQ(DosWaitThread(&any, DCWW_WAIT), ERROR_INVALID_THREADID);
    specific = first;
    EXPECT_EQ(DosWaitThread(&specific, DCWW_WAIT), ERROR_INVALID_THREADID) << "collected already";
    TID self = 1;
    EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID) << "no waiting for oneself";
    EXPECT_EQ(DosWaitThread(nullptr, DCWW_WAIT), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosWaitThread(&any, 7), ERROR_INVALID_PARAMETER);
}

}  // namespace
