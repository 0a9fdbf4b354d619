// SPDX-License-Identifier: MIT
// Base types and return codes shared by the window system (pm.h) and the base services (dos.h).
//
// The names are those of the window and base services this layer stands in for, so code
// written against them reads the same here. The integer types are the ones the interpreter's own
// header uses (ULONG is unsigned long): repeating an identical typedef is allowed, so either header
// may come first. A ULONG is wide enough on this platform to carry a pointer, which the thread
// start parameter relies on.
#pragma once

#include <cstdint>

extern "C" {

typedef void VOID;
typedef void* PVOID;
typedef PVOID* PPVOID;
typedef char CHAR;
typedef char* PSZ;
typedef CHAR* PCHAR;
typedef const char* PCSZ;
typedef unsigned char UCHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef long LONG;
typedef unsigned long ULONG;
typedef ULONG* PULONG;
typedef ULONG BOOL;

#ifndef APIRET
#define APIRET ULONG
#endif
#ifndef APIENTRY
#define APIENTRY
#endif
#define EXPENTRY

typedef ULONG LHANDLE;
typedef ULONG PID;
typedef PID* PPID;
typedef ULONG TID;
typedef TID* PTID;

}  // extern "C"

// Return codes of the base services; a window call reports failure in its own result instead.
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_THREAD_NOT_TERMINATED = 294;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;
inline constexpr APIRET ERROR_INVALID_ADDRESS = 487;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The platform's exported API; everything else in libplatform stays hidden.
#define PLATFORM_API __attribute__((visibility("default")))
