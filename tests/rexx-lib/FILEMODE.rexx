/* SPDX-License-Identifier: MIT */
/* filemode(name): the permission bits of the file itself (a link is not followed) as three
   octal digits with any set-id and sticky digit in front, or '' when there is no such file. */
parse arg name
out.0 = 0
address system "stat -c %a -- '"name"' 2>/dev/null || true" with output stem out.
if out.0 = 0 then return ''
return right(out.1, max(3, length(out.1)), '0')
