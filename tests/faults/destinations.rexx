/* SPDX-License-Identifier: MIT */
/* Destinations that cannot take the data, for every function that writes a file: /dev/full
   (every write fails with "no space left", as on a full disk) and a directory. Each must
   report the failure ("21" from BRIMA, "1" from TALVENOR), never success, set no stem
   variables, and leave the interpreter running; sources small enough to stay in a stdio
   buffer and large enough to overflow it both. UUDecode takes its output name from the
   begin line, so the name there is a symbolic link to /dev/full in the scratch directory.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA', 'TALVENOR'

/* small: a few bytes; large: 1.5 MB that do not compress, beyond any stdio buffer either way */
sizes = 'small large'
call writefile 'small.src', 'ten bytes!'
address system 'python3 -c "import random, sys; random.seed(7);' ,
               'sys.stdout.buffer.write(random.randbytes(1500000))" > large.src'
address system 'mkdir -p dir.out'

tried = 0
do s = 1 to words(sizes)
  size = word(sizes, s)
  data.size = readfile(size'.src')

  /* Archives to restore: one with the header, one without. */
  call check size 'archive with header', PKCompressFile(size'.src', size'.hdr.cmp', 'c.', '1'), '0'
  call check size 'archive without header', PKCompressFile(size'.src', size'.raw.cmp', 'c.', '0'), '0'
  call check size 'uuencoded copy', UUEncode(size'.src', 'full.bin', size'.uu'), '0'

  do d = 1 to 2
    target = word('/dev/full dir.out', d)
    drop c.
    call check size 'PKCompressFile with header to' target, ,
               PKCompressFile(size'.src', target, 'c.', '1'), '21'
    call check size 'PKCompressFile with header to' target 'sets no stem', symbol('C.0'), 'LIT'
    call check size 'PKCompressFile without header to' target, ,
               PKCompressFile(size'.src', target, 'c.', '0', 'B', 1024), '21'
    drop d.
    call check size 'PKDecompressFile with header to' target, ,
               PKDecompressFile(size'.hdr.cmp', target, 'd.', '1'), '21'
    call check size 'PKDecompressFile without header to' target, ,
               PKDecompressFile(size'.raw.cmp', target, 'd.', '0'), '21'
    call check size 'PKDecompressFile to' target 'sets no stem', symbol('D.0'), 'LIT'
    call check size 'UUEncode to' target, UUEncode(size'.src', 'x.bin', target), '1'
    tried = tried + 5
  end

  /* UUDecode: the begin line names full.bin; make it a link to /dev/full, then a directory. */
  address system 'rm -rf full.bin && ln -s /dev/full full.bin'
  call check size 'UUDecode into a link to /dev/full', UUDecode(size'.uu'), '1'
  call check size 'UUDecode leaves the link', stream('full.bin', 'c', 'query exists') \== '', 1
  address system 'rm -f full.bin && mkdir full.bin'
  call check size 'UUDecode into a directory', UUDecode(size'.uu'), '1'
  address system 'rmdir full.bin'
  call check size 'UUDecode with room decodes', UUDecode(size'.uu'), '0'
  call check size 'UUDecode with room restores', readfile('full.bin') == data.size, 1
  tried = tried + 2
end
say 'destinations: cases tried' tried

exit testsdone()
