/* SPDX-License-Identifier: MIT */
/* writefile(name, data): replaces the file's contents with data, byte for byte. */
parse arg name, data
call stream name, 'c', 'open write replace'
call charout name, data
call stream name, 'c', 'close'
return ''
