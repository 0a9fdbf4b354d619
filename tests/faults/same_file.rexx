/* SPDX-License-Identifier: MIT */
/* A destination that is the source, for both BRIMA functions: the same name, the name spelt
   another way (./f, the absolute path), a symbolic link to the source and a hard link of it.
   Each is refused with "21", sets no stem, and leaves the source byte for byte as it was; a
   symbolic link that names another file is an ordinary destination. Argument: the scratch
   directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

text = copies('The only copy of the ledger, 2026.' || '0a'x, 200)
call writefile 'ledger.txt', text
call check 'an archive of it', PKCompressFile('ledger.txt', 'ledger.cmp', 'c.'), '0'
archive = readfile('ledger.cmp')
call check 'an archive without header', PKCompressFile('ledger.txt', 'ledger.raw', 'c.', '0'), '0'
raw = readfile('ledger.raw')

address system 'ln -s ledger.txt text.link && ln ledger.txt text.hard &&' ,
               'ln -s ledger.cmp cmp.link && ln ledger.cmp cmp.hard &&' ,
               'ln -s ledger.raw raw.link'

/* function, source, destination, header flag, the source's bytes */
cases = 'C ledger.txt ledger.txt 1;  C ledger.txt ./ledger.txt 0;' ,
        'C ledger.txt' scratch'/ledger.txt 1;  C ledger.txt text.link 1;  C ledger.txt text.hard 0;' ,
        'C text.link ledger.txt 1;  C text.hard text.link 1;' ,
        'D ledger.cmp ledger.cmp 1;  D ledger.cmp ./ledger.cmp 1;  D ledger.cmp' scratch'/ledger.cmp 1;' ,
        'D ledger.cmp cmp.link 1;  D ledger.cmp cmp.hard 1;  D cmp.link ledger.cmp 1;' ,
        'D ledger.raw raw.link 0;  D ledger.raw ledger.raw 0'
tried = 0
do while cases \= ''
  parse var cases function source destination flag ';' cases
  before = readfile(source)
  drop s.
  if function == 'C' then r = PKCompressFile(source, destination, 's.', flag)
  else r = PKDecompressFile(source, destination, 's.', flag)
  label = word('PKCompressFile PKDecompressFile', pos(function, 'CD')) source 'into' destination
  call check label, r, '21'
  call check label 'leaves the source whole', readfile(source) == before, 1
  call check label 'sets no stem', symbol('S.0'), 'LIT'
  tried = tried + 1
end
call check 'the ledger is whole', readfile('ledger.txt'), text
call check 'its archive is whole', readfile('ledger.cmp'), archive
call check 'its raw archive is whole', readfile('ledger.raw'), raw

/* A link to some other file is written through, as any destination. */
call writefile 'other.txt', 'other bytes'
address system 'ln -s other.txt other.link'
call check 'a link to another file', PKDecompressFile('ledger.cmp', 'other.link', 's.', '1'), '0'
call check 'writes the file it names', readfile('other.txt'), text
say 'same file: cases tried' tried

exit testsdone()
