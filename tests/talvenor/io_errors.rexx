/* SPDX-License-Identifier: MIT */
/* Failed opens, reads and writes through the interpreter: UUEncode and UUDecode answer "1"
   whenever the text or the file was not completely written or the source not completely read,
   never "0"; a source that cannot be opened leaves an existing destination exactly as it was,
   and the files a failed call leaves behind are the ones it had already created.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
lf = '0a'x
call loadlibs 'TALVENOR'
call writefile 'small.bin', 'ABC'
call writefile 'large.bin', copies(xrange('00'x, 'FF'x), 400)      /* 102400 bytes */
address system 'ln -sf /dev/full full && mkdir -p adir'

/* Sources that cannot be opened: an existing text keeps its content and mode, and no new one
   is created. */
kept = 'an older text' || lf
call writefile 'missing.uu', kept
call writefile 'dir.uu', kept
address system 'chmod 604 missing.uu dir.uu'
call check 'UUEncode, missing source', UUEncode('missing.bin', 'r', 'missing.uu'), '1'
call check 'the existing text is kept', readfile('missing.uu') filemode('missing.uu'), kept '604'
call check 'UUEncode, folder as source', UUEncode('adir', 'r', 'dir.uu'), '1'
call check 'that existing text is kept', readfile('dir.uu') filemode('dir.uu'), kept '604'
call check 'UUEncode, missing source, no text yet', UUEncode('missing.bin', 'r', 'new.uu'), '1'
call check 'no text is created', existsize('new.uu'), -1
address system 'id -u' with output stem uid.
if uid.1 \= 0 then do
  call writefile 'locked.bin', 'secret'
  call writefile 'locked.uu', kept
  address system 'chmod 000 locked.bin'
  call check 'UUEncode, unreadable source', UUEncode('locked.bin', 'r', 'locked.uu'), '1'
  call check 'the text beside it is kept', readfile('locked.uu'), kept
end
else say 'note   running as root, which reads any file: no unreadable source to try'
call check 'UUDecode, missing source', UUDecode('missing2.uu'), '1'
call check 'UUDecode, folder as source', UUDecode('adir'), '1'

/* Destinations that cannot be created: the source is not touched. */
call check 'UUEncode, destination in a missing folder', UUEncode('small.bin', 'r', 'no/such/dir.uu'), '1'
call check 'UUEncode, folder as destination', UUEncode('small.bin', 'r', 'adir'), '1'
call check 'UUEncode, destination is the source', UUEncode('small.bin', 'r', 'small.bin'), '1'
call check 'UUEncode, destination is the source by another name', UUEncode('small.bin', 'r', './small.bin'), '1'
call check 'the source is left whole', readfile('small.bin'), 'ABC'

/* Read errors: the kernel refuses to read this file at offset 0. The source's first bytes are
   read before the destination is opened, so an existing text stays as it was and no new one
   is created. */
call check 'UUEncode, source that fails to read', UUEncode('/proc/self/mem', 'r', 'mem.uu'), '1'
call check 'no text is created for it', existsize('mem.uu'), -1
call writefile 'memkept.uu', kept
address system 'chmod 604 memkept.uu'
call check 'UUEncode over an existing text, source fails to read', UUEncode('/proc/self/mem', 'r', 'memkept.uu'), '1'
call check 'the existing text is kept', readfile('memkept.uu') filemode('memkept.uu'), kept '604'
call check 'UUDecode, source that fails to read', UUDecode('/proc/self/mem'), '1'

/* Write errors on a full device, for a small and a large text. */
call check 'UUEncode to a full device, small', UUEncode('small.bin', 'r', '/dev/full'), '1'
call check 'UUEncode to a full device, large', UUEncode('large.bin', 'r', '/dev/full'), '1'
call check 'UUEncode to a full device through a link', UUEncode('large.bin', 'r', 'full'), '1'
call check 'UUEncode of the large file', UUEncode('large.bin', 'full', 'large.uu'), '0'
call check 'UUDecode to a full device, large', UUDecode('large.uu'), '1'
call check 'UUEncode of the small file', UUEncode('small.bin', 'full', 'small.uu'), '0'
call check 'UUDecode to a full device, small', UUDecode('small.uu'), '1'
call check 'the same texts decode elsewhere', UUEncode('large.bin', 'large.out', 'large2.uu') UUDecode('large2.uu'), '0 0'
call check 'and restore the file', readfile('large.out') == readfile('large.bin'), 1

exit testsdone()
