/* SPDX-License-Identifier: MIT */
/* existsize(name): the file's size in bytes, or -1 when it does not exist. */
parse arg name
if stream(name, 'c', 'query exists') == '' then return -1
return stream(name, 'c', 'query size')
