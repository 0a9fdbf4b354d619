/* SPDX-License-Identifier: MIT */
/* PKCompressFile through the interpreter: options from 2 to 6 arguments, the header and its
   CRC field, stem values, failed opens and writes, incorrect calls, and that PKDecompressFile
   restores every file it writes. Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

text = ''
do i = 1 to 40
  text = text || 'Line' i 'of the report: totals, ledgers and the quarterly summary.' || '0a'x
end
call writefile 'text.txt', text
crc_text = crc32(text)

/* Two arguments: header, text mode, 4096-byte dictionary. */
r = PKCompressFile('text.txt', 'two.cmp')
data = readfile('two.cmp')
call check 'two arguments', r, '0'
call check 'header words', c2x(left(data, 8)), '0000000C00000009'
call check 'crc field holds the CRC text pairs', c2x(substr(data, 9, 4)), crctext(crc_text)
call check 'stream mode and size bytes', c2x(substr(data, 13, 2)), '0106'

/* No header: the stream starts the file; one stem value in lower case. */
drop r.
call check 'no header', PKCompressFile('text.txt', 'nohdr.cmp', 'r', 0), '0'
call check 'no header stem.0', r.0, 1
call check 'no header stem.1', r.1, lower(strip(crc_text, 'L', '0'))
call check 'no header stream first', c2x(left(readfile('nohdr.cmp'), 2)), '0106'
drop r.
call check 'header stem', PKCompressFile('text.txt', 'hdr.cmp', 'r.', '1'), '0'
call check 'header stem values', r.0 r.1 r.2 r.3, 3 lower(strip(crc_text, 'L', '0')) '0000000C 00000009'

/* How the optional arguments are read. Header flag: on when its first character is 1, whatever
   follows. Mode: text when the first character is A or a, else binary. Dictionary size: blanks,
   an optional sign, then the digits up to the first other character (no digits: 0); only 1024,
   2048 and 4096 are taken, any other value is "1" and creates no file. */
flags = '1=yes|1x=yes|10=yes|1 =yes|0=no|=no|x1=no| 1=no|01=no|yes=no'
do f = 1 while flags \== ''
  parse var flags flag '=' header '|' flags
  drop h.
  call check 'header flag "'flag'"', PKCompressFile('text.txt', 'flag'f'.cmp', 'h.', flag), '0'
  if header == 'yes' then do
    call check 'header flag "'flag'" writes the header', c2x(left(readfile('flag'f'.cmp'), 8)), '0000000C00000009'
    call check 'header flag "'flag'" stem', h.0 h.2 h.3, '3 0000000C 00000009'
  end
  else do
    call check 'header flag "'flag'" writes none', c2x(left(readfile('flag'f'.cmp'), 2)), '0106'
    call check 'header flag "'flag'" stem', h.0 symbol('H.2'), '1 LIT'
  end
end
modes = 'B=00|=00|a=01|A=01|Ascii=01|alpha=01| A=00|x=00|b=00'
do while modes \== ''
  parse var modes mode '=' byte '|' modes
  call check 'mode "'mode'"', c2x(left(compressed(mode, 4096), 2)), byte || '06'
end
sizes = '4096=06|2048=05|1024=04| 1024=04|+2048=05|00004096=06|4096abc=06|2048.9=05|4096 =06|' ,
        || '2048x4096=05|10=1|1000=1|3000=1|xyz=1|=1|-4096=1|-0=1|1e3=1|4294971392=1'
do d = 1 while sizes \== ''
  parse var sizes size '=' want '|' sizes
  r = PKCompressFile('text.txt', 'size'd'.cmp', 's.', '0', 'B', size)
  if want == '1' then do
    call check 'dictionary "'size'" refused', r, '1'
    call check 'dictionary "'size'" creates no file', existsize('size'd'.cmp'), -1
  end
  else call check 'dictionary "'size'" taken', r c2x(left(readfile('size'd'.cmp'), 2)), '0 00'want
end

/* Omitted optional arguments take their defaults. */
drop o.
call check 'omitted stem', PKCompressFile('text.txt', 'omit1.cmp', , '1'), '0'
call check 'omitted stem sets nothing', symbol('O.0'), 'LIT'
call check 'omitted flag, mode and size', PKCompressFile('text.txt', 'omit2.cmp', 'o.', , , ), '0'
call check 'omitted flag keeps the header', c2x(substr(readfile('omit2.cmp'), 1, 14)), '0000000C00000009' || crctext(crc_text) || '0106'

/* Empty source: CRC 0, a 4-byte stream that restores an empty file. */
call writefile 'empty.txt', ''
drop e.
call check 'empty source', PKCompressFile('empty.txt', 'empty.cmp', 'e.'), '0'
call check 'empty source file', c2x(readfile('empty.cmp')), '0000000C0000000900000000010601FF'
call check 'empty source stem.1', e.1, '0'
call writefile 'empty.out', 'bytes that were here before'
drop e.
call check 'empty stream restores', PKDecompressFile('empty.cmp', 'empty.out', 'e.', '1'), '0'
call check 'empty stream restores an empty file', existsize('empty.out'), 0
call check 'empty stream CRC texts match', e.0 e.1 e.4, '4 00000000 00000000'
call check 'empty source without header', PKCompressFile('empty.txt', 'empty.raw', 'e.', '0'), '0'
call check 'its stream is the end code alone', c2x(readfile('empty.raw')), '010601FF'
call writefile 'empty2.out', 'bytes that were here before'
drop e.
call check 'it restores without header', PKDecompressFile('empty.raw', 'empty2.out', 'e.', '0'), '0'
call check 'as an empty file', existsize('empty2.out') e.0 e.1, '0 1 00000000'

/* A CRC with leading zero digits (0x003FAC87): field 3F AC 87 00, lower text without zeros. */
call writefile 'low.txt', 'crc48'
drop l.
call check 'low CRC', PKCompressFile('low.txt', 'low.cmp', 'l.'), '0'
call check 'low CRC field', c2x(substr(readfile('low.cmp'), 9, 4)), '3FAC8700'
call check 'low CRC stem.1', l.1, '3fac87'
drop l.
call check 'low CRC restores', PKDecompressFile('low.cmp', 'low.out', 'l.', '1'), '0'
call check 'low CRC restored texts', l.1 l.4, '3FAC8700 3FAC8700'
call writefile 'second.txt', 'crc68'
call check 'CRC with a small second byte', PKCompressFile('second.txt', 'second.cmp'), '0'
drop l.
call check 'small second byte restores', PKDecompressFile('second.cmp', 'second.out', 'l.', '1'), '0'
call check 'small second byte texts', l.1 l.4, '3209CE05 3209CE05'

/* Failures. */
call check 'missing source', PKCompressFile('missing.txt', 'missing.cmp'), '20'
call check 'missing source creates nothing', existsize('missing.cmp'), -1
call check 'directory source', PKCompressFile(scratch, 'dir.cmp'), '20'
call check 'directory source creates nothing', existsize('dir.cmp'), -1
drop f.
call check 'source that fails to read', PKCompressFile('/proc/self/mem', 'mem.cmp', 'f.'), '20'
call check 'a source that fails to read creates no destination', existsize('mem.cmp'), -1
call check 'destination in a missing folder', PKCompressFile('text.txt', 'no/such/x.cmp'), '21'
drop f.
call check 'full disk', PKCompressFile('text.txt', '/dev/full', 'f.'), '21'
call check 'full disk without header', PKCompressFile('text.txt', '/dev/full', 'f.', '0'), '21'
call check 'no stem after a failed write', symbol('F.0'), 'LIT'

/* Incorrect calls. */
call expect 'one argument', 40, "PKCompressFile('text.txt')"
call expect 'seven arguments', 40, "PKCompressFile('text.txt', 'x7.cmp', 's.', '1', 'A', 4096, 'x')"
call expect 'omitted source', 40, "PKCompressFile(, 'x1.cmp')"
call expect 'omitted destination', 40, "PKCompressFile('text.txt', , 's.')"
call expect 'stem longer than the name buffer', 40, "PKCompressFile('text.txt', 'x2.cmp', copies('S', 510))"
call expect 'stem with its period longer than the name buffer', 40, "PKCompressFile('text.txt', 'x3.cmp', copies('S', 510)'.')"
call check 'incorrect calls open nothing', existsize('x7.cmp') existsize('x2.cmp') existsize('x3.cmp'), '-1 -1 -1'
call check 'longest stem that fits, period given', PKCompressFile('text.txt', 'x4.cmp', copies('S', 509)'.'), '0'
call check 'longest stem that fits, period added', PKCompressFile('text.txt', 'x5.cmp', copies('S', 509)), '0'

/* Round trips: every file restores, in both header settings, both modes, all sizes. */
call random , , 4711
noise = ''
do i = 1 to 9000
  noise = noise || d2c(random(0, 255))
end
samples = 'empty one edge4095 edge4096 edge4097 edge8709 text noise runs bytes'
sample.empty = ''
sample.one = 'x'
sample.edge4095 = left(copies(text, 3), 4095)
sample.edge4096 = left(copies(text, 3), 4096)
sample.edge4097 = left(noise, 4097)
sample.edge8709 = left(copies(text, 4), 8709)
sample.text = copies(text, 5)
sample.noise = noise
sample.runs = copies('a', 3000) || copies('b', 700) || copies('ab', 2500)
sample.bytes = copies(xrange('00'x, 'ff'x), 40)
trips = 0
do w = 1 to words(samples)
  name = word(samples, w)
  call writefile name'.in', sample.name
  want_crc = crctext(crc32(sample.name))
  do h = 0 to 1
    do m = 1 to 2
      mode = word('B A', m)
      do d = 1 to 3
        size = word('1024 2048 4096', d)
        drop c. u.
        rc1 = PKCompressFile(name'.in', name'.cmp', 'c.', h, mode, size)
        rc2 = PKDecompressFile(name'.cmp', name'.out', 'u.', h)
        expected = '0'
        label = 'round trip' name 'header' h 'mode' mode 'size' size
        if rc1 \== '0' | rc2 \== expected then call check label, rc1 rc2, '0' expected
        else if expected == '0' & readfile(name'.out') \== sample.name then
          call check label 'bytes', 'differ', 'equal'
        else if expected == '0' & u.1 \== want_crc then
          call check label 'crc text', u.1, want_crc
        else trips = trips + 1
      end
    end
  end
end
call check 'round trips', trips, words(samples) * 12

exit testsdone()

/* The first bytes of text.txt compressed with this mode and size, without the header. */
compressed: procedure
  parse arg mode, size
  call PKCompressFile 'text.txt', 'opt.cmp', , '0', mode, size
  return readfile('opt.cmp')

lower: procedure
  parse arg s
  return translate(s, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
