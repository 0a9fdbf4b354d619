// SPDX-License-Identifier: MIT
// The base services: process and thread information, memory that the REXX interpreter can own
// and free, and threads started with a stack size.
//
// Memory from DosAllocMem comes from the interpreter's allocator, so a block handed to the
// interpreter as a result buffer is the interpreter's to free, and a block the interpreter
// hands back (a result string, a tokenised program image) is freed here with DosFreeMem.
//
// A thread is asked for with a stack size, but the size given is a floor the thread may exceed:
// every thread gets at least THREAD_MIN_STACK_BYTES or the system's default, whichever is
// larger, since threads here run the REXX interpreter and a few pages would overflow.
// Threads are counted until DosWaitThread collects them; the ones that ended are collected at
// the next DosCreateThread too, so a program that never waits does not pile them up.
#pragma once

#include "platform/os2def.h"

extern "C" {

// Process information block: the fields the platform fills.
typedef struct _PIB {
    PID pib_ulpid;   // this process
    PID pib_ulppid;  // its parent
} PIB, *PPIB;

// Thread information block of the calling thread.
typedef struct _TIB {
    TID tib_ultid;  // 1 for the first thread of the process; DosCreateThread numbers the rest
} TIB, *PTIB;

typedef VOID(APIENTRY FNTHREAD)(ULONG parameter);
typedef FNTHREAD* PFNTHREAD;

}  // extern "C"

// DosAllocMem flags. At least one of read, write or execute must be asked for.
inline constexpr ULONG PAG_READ = 0x0001;
inline constexpr ULONG PAG_WRITE = 0x0002;
inline constexpr ULONG PAG_EXECUTE = 0x0004;
inline constexpr ULONG PAG_GUARD = 0x0008;
inline constexpr ULONG PAG_COMMIT = 0x0010;
inline constexpr ULONG OBJ_TILE = 0x0040;

// DosCreateThread flags and the stack every thread gets at least.
inline constexpr ULONG CREATE_READY = 0;
inline constexpr ULONG THREAD_MIN_STACK_BYTES = 1024 * 1024;

// DosWaitThread options.
inline constexpr ULONG DCWW_WAIT = 0;
inline constexpr ULONG DCWW_NOWAIT = 1;

extern "C" {

// Either pointer may be null when that block is not wanted.
PLATFORM_API APIRET APIENTRY DosGetInfoBlocks(PTIB* tib, PPIB* pib);

PLATFORM_API APIRET APIENTRY DosAllocMem(PPVOID block, ULONG bytes, ULONG flags);
PLATFORM_API APIRET APIENTRY DosFreeMem(PVOID block);

// Starts proc(parameter) on a new thread and stores its id. Only CREATE_READY is known.
PLATFORM_API APIRET APIENTRY DosCreateThread(PTID tid, PFNTHREAD proc, ULONG parameter, ULONG flags,
                                             ULONG stack_bytes);
// Waits for the thread *tid to end, or for any started thread when *tid is 0 (then stores the
// one that ended). ERROR_INVALID_THREADID: no such thread is left to wait for.
PLATFORM_API APIRET APIENTRY DosWaitThread(PTID tid, ULONG option);

}  // extern "C"
