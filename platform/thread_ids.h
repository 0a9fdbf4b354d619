// SPDX-License-Identifier: MIT
// Thread ids as the platform hands them out: 1 is the process's first thread, threads started
// with DosCreateThread get theirs when they are created, and any other thread that asks (one
// started by other means) is given the next free number on first asking.
#pragma once

#include "platform/os2def.h"

namespace platform {

TID CurrentThreadId();
TID NewThreadId();
// Called first thing on a thread started by DosCreateThread.
void AdoptThreadId(TID tid);

}  // namespace platform
