/* SPDX-License-Identifier: MIT */
/* crc32(data): the CRC-32 of a string as 8 upper-case hex digits, computed bit by bit here so
   that tests check the libraries against an implementation that is not theirs. */
parse arg data
numeric digits 12
crc = 'FFFFFFFF'x
do i = 1 to length(data)
  crc = bitxor(crc, '000000'x || substr(data, i, 1))
  do 8
    low = c2d(right(crc, 1)) // 2
    crc = d2c(c2d(crc) % 2, 4)
    if low then crc = bitxor(crc, 'EDB88320'x)
  end
end
return c2x(bitxor(crc, 'FFFFFFFF'x))
