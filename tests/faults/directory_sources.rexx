/* SPDX-License-Identifier: MIT */
/* A source that is a directory, for every function that reads one: it opens on Linux but
   cannot be read, so it must be refused as a source that cannot be opened ("20" from BRIMA,
   "1" from TALVENOR), without a destination left behind by BRIMA or by UUDecode, and without
   a stem. UUEncode creates its destination before it opens the source, so that one stays,
   empty. UURemoveFile does not delete a directory ("-1").
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA', 'TALVENOR'

address system 'mkdir -p src.dir'
tried = 0
do d = 1 to 2
  source = word('src.dir' scratch, d)   /* relative and absolute names */
  drop s.
  call check 'PKCompressFile from' source, PKCompressFile(source, 'c'd'.out', 's.'), '20'
  call check 'PKCompressFile leaves no destination', existsize('c'd'.out'), -1
  call check 'PKCompressFile sets no stem', symbol('S.0'), 'LIT'
  call check 'PKDecompressFile from' source 'with header', ,
             PKDecompressFile(source, 'd'd'.out', 's.', '1'), '20'
  call check 'PKDecompressFile from' source 'without header', ,
             PKDecompressFile(source, 'd'd'.out', 's.', '0'), '20'
  call check 'PKDecompressFile leaves no destination', existsize('d'd'.out'), -1
  call check 'PKDecompressFile sets no stem', symbol('S.0'), 'LIT'
  call check 'UUEncode from' source, UUEncode(source, 'r.bin', 'e'd'.uu'), '1'
  call check 'UUEncode creates no destination', existsize('e'd'.uu'), -1
  call check 'UUDecode from' source, UUDecode(source), '1'
  call check 'UURemoveFile of' source, UURemoveFile(source), '-1'
  call check 'the directory is still there', isdir(source), 1
  tried = tried + 6
end
say 'directory sources: cases tried' tried

exit testsdone()

isdir: procedure
  address system 'test -d "'arg(1)'"'
  return rc = 0
