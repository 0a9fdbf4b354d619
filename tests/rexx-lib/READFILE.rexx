/* SPDX-License-Identifier: MIT */
/* readfile(name): the file's whole contents. */
parse arg name
call stream name, 'c', 'open read'
data = charin(name, 1, chars(name))
call stream name, 'c', 'close'
return data
