// SPDX-License-Identifier: MIT
// DosGetInfoBlocks: the process block is filled once for the process, the thread block once
// per thread, and callers get pointers to them that stay valid for that life.
#include <unistd.h>

#include "platform/dos.h"
#include "platform/thread_ids.h"

namespace {

PIB& ProcessBlock() {
    static PIB block{static_cast<PID>(getpid()), static_cast<PID>(getppid())};
    return block;
}

TIB& ThreadBlock() {
    thread_local TIB block{platform::CurrentThreadId()};
    return block;
}

}  // namespace

extern "C" APIRET APIENTRY DosGetInfoBlocks(PTIB* tib, PPIB* pib) {
    if (tib != nullptr) *tib = &ThreadBlock();
    if (pib != nullptr) *pib = &ProcessBlock();
    return NO_ERROR;
}
