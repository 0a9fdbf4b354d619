/* SPDX-License-Identifier: MIT */
/* createdmode(mode): the permission bits, as three octal digits, of a file created with the
   three octal digits of mode under this process's umask. */
parse arg mode
mask.0 = 0
address system 'umask' with output stem mask.
mask = right(strip(mask.1), 3)
out = ''
do i = 1 to 3
  out = out || c2d(bitand(d2c(substr(mode, i, 1)), d2c(7 - substr(mask, i, 1))))
end
return out
