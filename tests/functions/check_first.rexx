/* SPDX-License-Identifier: MIT */
/* Nothing is touched before it is checked: every call below fails a check (an argument, the
   stem name, the source, the header or the stream's first bytes) and must leave its
   destination exactly as it was. Each case runs twice, with a destination that exists and
   holds bytes of its own (which must still be there, unchanged) and with one that does not
   exist (which must not be created). Results 4 (a stream cut short) and 0 write their data, as
   the contrast at the end shows. Argument: the scratch directory (also the working
   directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

text = copies('Minutes of the meeting: budget, rooms, the next date.' || '0a'x, 30)
call writefile 'notes.txt', text
call check 'an archive to restore', PKCompressFile('notes.txt', 'good.cmp'), '0'
call check 'an archive without header', PKCompressFile('notes.txt', 'raw.cmp', , '0'), '0'
raw = readfile('raw.cmp')
call writefile 'baddict.cmp', left(raw, 1) || '07'x || substr(raw, 3)
call writefile 'badmode.cmp', '05'x || substr(raw, 2)
call writefile 'three.cmp', left(raw, 3)
call writefile 'empty.cmp', ''
call writefile 'cut.cmp', '0000000C0000'x
call writefile 'words.cmp', '0000000E0000000B'x || 'EEEE'x || substr(readfile('good.cmp'), 9)
call writefile 'swapped.cmp', '000000090000000C'x || substr(readfile('good.cmp'), 9)

/* The call, with DEST where the destination's name goes; the result, or "error 40". */
n = 0
n = n + 1; case.n = "PKCompressFile('notes.txt', DEST, 'c.', 1, 'A', 3000)";  want.n = '1'
n = n + 1; case.n = "PKCompressFile('notes.txt', DEST, 'c.', 0, 'B', 'xyz')"; want.n = '1'
n = n + 1; case.n = "PKCompressFile('notes.txt', DEST, , , , -4096)";         want.n = '1'
n = n + 1; case.n = "PKCompressFile('notes.txt', DEST, 'c.', 1, 'A', '')";    want.n = '1'
n = n + 1; case.n = "PKCompressFile('missing.txt', DEST)";                    want.n = '20'
n = n + 1; case.n = "PKCompressFile('"scratch"', DEST)";                      want.n = '20'
n = n + 1; case.n = "PKCompressFile('/proc/self/mem', DEST, 'c.')";           want.n = '20'
n = n + 1; case.n = "PKCompressFile('notes.txt', DEST, 'c.', 1, 'A', 4096, 'x')"; want.n = 'error 40'
n = n + 1; case.n = "PKDecompressFile('notes.txt', DEST, 'd.', 1)";           want.n = '2'
n = n + 1; case.n = "PKDecompressFile('notes.txt', DEST, 'd.', 0)";           want.n = '1'
n = n + 1; case.n = "PKDecompressFile('good.cmp', DEST, 'd.', 0)";            want.n = '1'
n = n + 1; case.n = "PKDecompressFile('baddict.cmp', DEST, 'd.', 0)";         want.n = '1'
n = n + 1; case.n = "PKDecompressFile('badmode.cmp', DEST, 'd.', 0)";         want.n = '2'
n = n + 1; case.n = "PKDecompressFile('three.cmp', DEST, 'd.', 0)";           want.n = '3'
n = n + 1; case.n = "PKDecompressFile('empty.cmp', DEST, 'd.', 0)";           want.n = '3'
n = n + 1; case.n = "PKDecompressFile('empty.cmp', DEST, 'd.', 1)";           want.n = '3'
n = n + 1; case.n = "PKDecompressFile('cut.cmp', DEST, 'd.', 1)";             want.n = '3'
n = n + 1; case.n = "PKDecompressFile('words.cmp', DEST, 'd.', 1)";           want.n = '2'
n = n + 1; case.n = "PKDecompressFile('swapped.cmp', DEST, 'd.', 1)";         want.n = '2'
n = n + 1; case.n = "PKDecompressFile('raw.cmp', DEST, 'd.', 1)";             want.n = '2'
n = n + 1; case.n = "PKDecompressFile('missing.cmp', DEST, 'd.', 1)";         want.n = '20'
n = n + 1; case.n = "PKDecompressFile('"scratch"', DEST, 'd.', 0)";           want.n = '20'
n = n + 1; case.n = "PKDecompressFile('/proc/self/mem', DEST, 'd.', 0)";      want.n = '20'
n = n + 1; case.n = "PKDecompressFile('good.cmp', DEST, 'd.', 1, 1)";         want.n = 'error 40'
n = n + 1; case.n = "PKDecompressFile('good.cmp', DEST, , 1)";                want.n = 'error 40'

/* Stem names that no variable can have, each tried on both functions: the call is incorrect
   (40) before any file is opened. */
stems = "'';'a b';'.';'..';'...';'.a';'a-b';'a'||'00'x;'x'||'0a'x||'y';'caf'||'e9'x;copies('S',510)"
do while stems \== ''
  parse var stems stem ';' stems
  n = n + 1; case.n = "PKCompressFile('notes.txt', DEST," stem")";             want.n = 'error 40'
  n = n + 1; case.n = "PKCompressFile('notes.txt', DEST," stem", 0, 'B', 1024)"; want.n = 'error 40'
  n = n + 1; case.n = "PKDecompressFile('good.cmp', DEST," stem", 1)";         want.n = 'error 40'
end
case.0 = n

do i = 1 to case.0
  kept = 'kept'i'.dat'
  fresh = 'fresh'i'.dat'
  mine = 'bytes of my own, case' i || '0d0a'x
  call writefile kept, mine
  got = outcome(replace(case.i, 'DEST', "'"kept"'"))
  call check case.i 'with an existing destination', got, want.i
  call check case.i 'leaves it as it was', readfile(kept), mine
  got = outcome(replace(case.i, 'DEST', "'"fresh"'"))
  call check case.i 'with a new destination', got, want.i
  call check case.i 'creates no file', existsize(fresh), -1
end

/* Stem names that the interpreter takes (a leading digit, periods inside, "!#$?@_") still
   work; those that REXX can read back as variables hold the results. */
names = 'r  R.  1a  a.b  a..b  x.y.  @#$  !?_  9'
crc_text = crctext(crc32(text))
do i = 1 to words(names)
  stem = word(names, i)
  call check 'stem' stem 'taken by PKCompressFile', PKCompressFile('notes.txt', 'ok'i'.cmp', stem), '0'
  call check 'stem' stem 'taken by PKDecompressFile', PKDecompressFile('ok'i'.cmp', 'ok'i'.out', stem, '1'), '0'
  if datatype(left(stem, 1), 'W') then iterate
  if right(stem, 1) \== '.' then stem = stem'.'
  call check 'stem' stem 'holds the results', value(stem'0') value(stem'4'), 4 crc_text
end

/* The contrast: a stream that was found valid writes the destination, whole ("0") or as far
   as the data went ("4"). */
call writefile 'replaced.dat', 'old contents'
call check 'a valid stream', PKDecompressFile('good.cmp', 'replaced.dat', 'd.', '1'), '0'
call check 'replaces the destination', readfile('replaced.dat'), text
call writefile 'cut.dat', 'old contents'
call writefile 'half.cmp', left(raw, length(raw) % 2)
call check 'a stream cut short', PKDecompressFile('half.cmp', 'cut.dat', 'd.', '0'), '4'
restored = readfile('cut.dat')
call check 'writes what it restored', restored == left(text, length(restored)) & restored \== '', 1

exit testsdone()

replace: procedure
  parse arg s, old, new
  p = pos(old, s)
  return left(s, p - 1) || new || substr(s, p + length(old))
