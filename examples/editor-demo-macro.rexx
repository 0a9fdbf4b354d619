/* SPDX-License-Identifier: MIT */
/* editor-demo-macro.rexx: a menu macro kept in a file. LUMAREX runs it on a thread of its own
   with the editor window's handle ("?HWND" and 8 hexadecimal digits) as its one argument; it
   leaves a stamp file for that window in the current directory. */
parse arg frame
stamp = 'stamp-'substr(frame, 6)'.txt'
call lineout stamp, 'stamped by a LUMAREX macro for' frame
call lineout stamp
say '  macro Stamp: wrote' stamp 'for' frame
