// SPDX-License-Identifier: MIT
// Opening the file that a received text names, beneath a folder and nowhere else.
//
// The name comes from a stranger's text, so it is walked without following any symbolic link,
// and nothing outside the folder is reached: where the kernel has openat2, it resolves the
// whole name with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS; elsewhere each folder on the way is
// opened with O_DIRECTORY and O_NOFOLLOW, and the file itself with O_NOFOLLOW. Only a regular
// file is written: a folder, a FIFO or a device is refused, and the open cannot block on one,
// since it is made with O_NONBLOCK and that flag is cleared only once the file is known to be
// regular.
//
// A new file is created with the received permission bits (read, write and execute only) as
// the umask allows. An existing file is written over in place, as peers do it: it is emptied
// once it is known not to be the text being read, and takes the same bits a new file would.
#pragma once

#include <string_view>

namespace talvenor {

// How a name is walked. KERNEL uses openat2 and falls back to COMPONENTS on a kernel (or a
// sandbox) without it; COMPONENTS walks one name at a time on any kernel.
enum class PathWalk { KERNEL, COMPONENTS };

// Opens name (NUL-terminated, relative) beneath the folder dir_fd (AT_FDCWD for the current
// directory) for writing, as described above; never the file that source_fd reads. Returns the
// descriptor, ready for blocking writes, or -1 with errno: ELOOP for a symbolic link on the
// way, EXDEV for a name that leaves the folder, EISDIR for a folder, EINVAL for another kind
// of file that is not regular, EBUSY for the source itself, or what the open gave.
int OpenReceivedFile(int dir_fd, const char* name, unsigned mode, int source_fd,
                     PathWalk walk = PathWalk::KERNEL);

}  // namespace talvenor
