// SPDX-License-Identifier: MIT
// The window system and the thread service under many threads at once: every call made while
// other threads create, subclass, send to, enumerate and destroy windows, insert menu items
// and start threads. Run under ThreadSanitizer (label "threads") these find unguarded state.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/pm.h"
#include "test_windows.h"

namespace {

using platform::test::NewMenu;
using platform::test::NewWindow;

// Lets eight threads at a time work on the same parent window, the same menu or the thread
// service, and checks afterwards that nothing was lost or mixed up. Workers do not assert; they
// count results in atomics or leave them in the shared object, and the test's own thread judges
// them once the workers are joined. Window and item ids are built from the worker's number and its
// round, so no two workers use the same one.
constexpr int THREADS = 8;

// The answer depends on the parameter, so a message delivered with another call's argument would
// give a wrong number.
MRESULT EXPENTRY EchoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(WindowSystemUnderThreads, WindowsComeAndGoWhileOthersEnumerateAndSend) {
    constexpr int ROUNDS = 200;
    const HWND parent = NewWindow(HWND_DESKTOP);
    std::atomic<bool> running{true};
    std::atomic<int> wrong_answers{0};
    std::thread enumerator([&] {
        while (running.load()) {
            const HENUM henum = WinBeginEnumWindows(parent);
            // A window may be destroyed between being handed out here and being used below. The
            // results are therefore ignored; the calls only have to cope with a handle that has
            // just gone.
            for (HWND hwnd = WinGetNextWindow(henum); hwnd != NULLHANDLE;
                 hwnd = WinGetNextWindow(henum)) {
                char name[32];
                WinQueryClassName(hwnd, sizeof name, name);
                WinSendMsg(hwnd, WM_USER, MPFROMLONG(1), nullptr);
            }
            WinEndEnumWindows(henum);
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                // Worker 2 uses the ids 400 to 599, for example. Since no other worker shares
                // them, the lookup by id below must find exactly this window.
                const HWND hwnd = NewWindow(parent, static_cast<ULONG>(t * ROUNDS + i));
                WinSubclassWindow(hwnd, EchoProc);
                if (LONGFROMMR(WinSendMsg(hwnd, WM_USER, MPFROMLONG(static_cast<ULONG>(i)),
                                          nullptr)) != static_cast<ULONG>(i + 1))
                    ++wrong_answers;
                if (WinWindowFromID(parent, static_cast<ULONG>(t * ROUNDS + i)) != hwnd)
                    ++wrong_answers;
                WinDestroyWindow(hwnd);
            }
        });
    }
    for (auto& w : workers) w.join();
    // Must follow the workers' joins, so that enumeration overlaps all their work, and precede the
    // enumerator's join, which would otherwise never return.
    running = false;
    enumerator.join();
    EXPECT_EQ(wrong_answers.load(), 0);
    const HENUM henum = WinBeginEnumWindows(parent);
    EXPECT_EQ(WinGetNextWindow(henum), NULLHANDLE) << "every child is gone";
    WinEndEnumWindows(henum);
    WinDestroyWindow(parent);
}

TEST(WindowSystemUnderThreads, ItemsInsertedIntoOneMenuFromManyThreadsAreAllKept) {
    constexpr int EACH = 250;
    const HWND menu = NewMenu();
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([menu, t] {
            for (int i = 0; i < EACH; ++i) {
                MENUITEM item{};
                // Every third item goes to the front, 84 of each worker's 250, so existing items
                // keep shifting while other threads insert and search.
                item.iPosition = static_cast<SHORT>(i % 3 == 0 ? 0 : MIT_END);
                item.afStyle = MIS_TEXT;
                // Gives the ids 1 to 2000 without a repeat: worker 1, for instance, covers 251 to
                // 500.
                item.id = static_cast<USHORT>(t * EACH + i + 1);
                WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP("item"));
                char text[8];
                WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, sizeof text),
                           MPFROMP(text));
            }
        });
    }
    for (auto& w : writers) w.join();
    // The count comes back as a SHORT, so the 2000 items expected here must stay below 32768 if
    // the constants are raised.
    const SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    EXPECT_EQ(count, THREADS * EACH);
    // A set drops repeats, so 2000 distinct ids prove that no item was lost, overwritten or stored
    // twice.
    std::set<USHORT> ids;
    for (SHORT i = 0; i < count; ++i)
        ids.insert(static_cast<USHORT>(
            SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr))));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(THREADS * EACH));
    WinDestroyWindow(menu);
}

std::atomic<int> thread_work{0};

// Each thread is started with an amount of 1, so the sum equals the number of threads that ran.
VOID APIENTRY CountingThread(ULONG amount) { thread_work += static_cast<int>(amount); }

TEST(ThreadsUnderThreads, ThreadsStartedFromManyThreadsAreAllWaitedFor) {
    constexpr int EACH = 20;
    std::vector<std::thread> starters;
    std::atomic<int> started{0};
    for (int t = 0; t < THREADS; ++t) {
        starters.emplace_back([&] {
            for (int i = 0; i < EACH; ++i) {
                // The id is dropped after the start; the threads are collected later by waiting
                // for any.
                TID tid = 0;
                if (DosCreateThread(&tid, CountingThread, 1, CREATE_READY, 4096) == NO_ERROR)
                    ++started;
            }
        });
    }
    // All starts must be over before the waiting begins, or the loop could find no thread left
    // while more were still to come.
    for (auto& s : starters) s.join();
    for (;;) {
        // A new 0 on each pass asks for any thread again, since a successful wait stores the
        // collected id here.
        TID tid = 0;
        if (DosWaitThread(&tid, DCWW_WAIT) != NO_ERROR) break;
    }
    EXPECT_EQ(started.load(), THREADS * EACH);
    // Both totals must be 160, from 8 starters with 20 threads each. The sum is final only because
    // the loop above has waited for every thread.
    EXPECT_EQ(thread_work.load(), THREADS * EACH);
}

}  // namespace
