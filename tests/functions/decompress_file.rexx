/* SPDX-License-Identifier: MIT */
/* PKDecompressFile through the interpreter: results, stems and files for intact, damaged,
   empty, headered and unheadered sources, failed opens and writes, and incorrect calls.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

ten_a = copies('a', 10)
stream_ten_a = '0006C284E583807F'x            /* two literals, then a copy of 8 at distance 2 */
crc_ten_a = crctext(crc32(ten_a))
good_header = '0000000C00000009'x || x2c(crc_ten_a)

/* Intact file with the header: "0", four stem values, the data restored. */
call writefile 'good.cmp', good_header || stream_ten_a
drop s.
r = PKDecompressFile('good.cmp', 'good.out', 's.', '1')
call check 'headered file restores', r, '0'
call check 'headered stem.0', s.0, 4
call check 'headered stem.1 is the computed CRC text', s.1, crc_ten_a
call check 'headered stem.2', s.2, '0000000C'
call check 'headered stem.3', s.3, '00000009'
call check 'headered stem.4 is the header CRC text', s.4, crc_ten_a
call check 'headered output bytes', readfile('good.out'), ten_a

/* A header CRC that does not match: "30", both texts in the stem, the file kept. */
call writefile 'bad.cmp', '0000000C00000009'x || '0102030A'x || stream_ten_a
drop s.
r = PKDecompressFile('bad.cmp', 'bad.out', 's', '1')
call check 'CRC mismatch', r, '30'
call check 'mismatch stem.1', s.1, crc_ten_a
call check 'mismatch stem.4 keeps every digit pair', s.4, '0102030A'
call check 'mismatch output kept', readfile('bad.out'), ten_a

/* The headered file read without the flag: its zero bytes are taken as mode and size. */
drop s.
r = PKDecompressFile('good.cmp', 'noflag.out', 's.', '0')
call check 'headered file without flag', r, '1'
call check 'no stem after engine code', symbol('S.0'), 'LIT'
call check 'no destination is created', existsize('noflag.out'), -1

/* No header, no flag: one stem value. */
call writefile 'plain.cmp', stream_ten_a
drop s.
r = PKDecompressFile('plain.cmp', 'plain.out', 'S.', '')
call check 'plain stream', r, '0'
call check 'plain stem.0', s.0, 1
call check 'plain stem.1', s.1, crc_ten_a
call check 'plain output', readfile('plain.out'), ten_a

/* The header flag is on when its first character is 1, whatever follows; stem.2 and stem.3 are
   then always the texts 0000000C and 00000009. */
flags = '1x=good|10=good|1 =good|1abc=good|0=plain|=plain|x1=plain| 1=plain|01=plain'
do f = 1 while flags \== ''
  parse var flags flag '=' file '|' flags
  drop s.
  call check 'header flag "'flag'"', PKDecompressFile(file'.cmp', 'flag'f'.out', 's.', flag), '0'
  call check 'header flag "'flag'" output', readfile('flag'f'.out'), ten_a
  if file == 'good' then call check 'header flag "'flag'" stem', s.0 s.1 s.2 s.3 s.4, ,
                                    4 crc_ten_a '0000000C 00000009' crc_ten_a
  else call check 'header flag "'flag'" stem', s.0 s.1 symbol('S.2'), 1 crc_ten_a 'LIT'
end

/* An empty source is too short to decode; the stream of no data restores an empty file. */
call writefile 'empty.cmp', ''
call check 'empty source', PKDecompressFile('empty.cmp', 'empty.out', 's.', '0'), '3'
call check 'empty source creates no destination', existsize('empty.out'), -1
call writefile 'nodata.cmp', '0000000C0000000900000000'x || '010601FF'x
call check 'stream of no data', PKDecompressFile('nodata.cmp', 'nodata.out', 's.', '1'), '0'
call check 'stream of no data restores an empty file', existsize('nodata.out'), 0

/* Headers whose words are not 12 and 9 are not this format (bad mode, nothing written); a
   source that ends inside the header is too short. */
call writefile 'huge.cmp', '7FFFFFFF00000009'x || x2c(crc_ten_a) || stream_ten_a
call check 'header length past the end', PKDecompressFile('huge.cmp', 'huge.out', 's.', '1'), '2'
call writefile 'lowpos.cmp', '0000000C00000000'x || x2c(crc_ten_a) || stream_ten_a
call check 'crc position below 9', PKDecompressFile('lowpos.cmp', 'lowpos.out', 's.', '1'), '2'
call writefile 'gap.cmp', '0000000E0000000B'x || 'EEEE'x || x2c(crc_ten_a) || stream_ten_a
call check 'crc field further in', PKDecompressFile('gap.cmp', 'gap.out', 's.', '1'), '2'
call check 'other header words create no destination', ,
           existsize('huge.out') existsize('lowpos.out') existsize('gap.out'), '-1 -1 -1'
call writefile 'cut.cmp', '0000000C0000'x
call check 'source ends inside the header', PKDecompressFile('cut.cmp', 'cut.out', 's.', '1'), '3'

/* A stream that ends before its end code. */
call writefile 'trunc.cmp', left(stream_ten_a, 6)
call check 'truncated stream', PKDecompressFile('trunc.cmp', 'trunc.out', 's.', '0'), '4'

/* Opens that fail, and a destination that cannot take the data. */
drop s.
call check 'missing source', PKDecompressFile('missing.cmp', 'missing.out', 's.', '0'), '20'
call check 'missing source creates nothing', existsize('missing.out'), -1
call check 'directory source', PKDecompressFile(scratch, 'dir.out', 's.', '0'), '20'
call check 'directory source creates nothing', existsize('dir.out'), -1
call check 'source that fails to read', PKDecompressFile('/proc/self/mem', 'mem.out', 's.', '0'), '20'
call check 'destination in a missing folder', PKDecompressFile('good.cmp', 'no/such/dir/x', 's.', '1'), '21'
call check 'full disk', PKDecompressFile('good.cmp', '/dev/full', 's.', '1'), '21'
call check 'no stem after a failed write', symbol('S.0'), 'LIT'

/* Incorrect calls: error 40, nothing opened. */
call expect 'three arguments', 40, "PKDecompressFile('good.cmp', 'x1.out', 's.')"
call expect 'five arguments', 40, "PKDecompressFile('good.cmp', 'x2.out', 's.', '1', '1')"
call expect 'omitted stem', 40, "PKDecompressFile('good.cmp', 'x3.out', , '1')"
call expect 'omitted flag', 40, "PKDecompressFile('good.cmp', 'x4.out', 's.', )"
call expect 'omitted source', 40, "PKDecompressFile(, 'x5.out', 's.', '1')"
call expect 'stem longer than the name buffer', 40, "PKDecompressFile('good.cmp', 'x6.out', copies('S', 510), '1')"
call check 'incorrect calls open nothing', existsize('x1.out') existsize('x3.out') existsize('x6.out'), '-1 -1 -1'
r = PKDecompressFile('good.cmp', 'x7.out', copies('S', 509), '1')
call check 'longest stem that fits', r, '0'

exit testsdone()
