/* SPDX-License-Identifier: MIT */
/* crctext(hex): the CRC text form of 8 hex digits: leading zeros dropped, then "0" filled in
   on the right to 8 characters (003FAC87 gives 3FAC8700). */
parse arg hex
t = strip(hex, 'L', '0')
if t == '' then t = '0'
return left(t, 8, '0')
