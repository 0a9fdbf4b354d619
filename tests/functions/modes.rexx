/* SPDX-License-Identifier: MIT */
/* Permission bits of the files that BRIMA writes. A new destination gets the source's bits,
   less the process's umask, and never a set-id or sticky bit: a private 0600 file stays
   private through compression and restoring. An existing destination keeps its own mode while
   its contents are replaced. Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

address system 'umask' with output stem mask.
umask = right(strip(mask.1), 3)
say 'umask' umask

text = copies('Salaries, per person, for the board only.' || '0a'x, 50)
call writefile 'private.txt', text
call setmode 'private.txt', 600
call check 'compress a 0600 file', PKCompressFile('private.txt', 'private.cmp', 'c.'), '0'
call check 'its new archive is 0600', modeof('private.cmp'), 600
call check 'restore it', PKDecompressFile('private.cmp', 'private.out', 'd.', '1'), '0'
call check 'the restored file is 0600', modeof('private.out'), 600
call check 'and holds the data', readfile('private.out'), text

/* Existing destinations keep their mode (0640 here) and get the new contents. */
call writefile 'kept.cmp', 'old archive'
call setmode 'kept.cmp', 640
call check 'compress into an existing 0640 file', PKCompressFile('private.txt', 'kept.cmp', 'c.'), '0'
call check 'it stays 0640', modeof('kept.cmp'), 640
call check 'it holds the new archive', readfile('kept.cmp'), readfile('private.cmp')
call writefile 'kept.out', 'old text'
call setmode 'kept.out', 640
call check 'restore into an existing 0640 file', PKDecompressFile('private.cmp', 'kept.out', 'd.', '1'), '0'
call check 'it stays 0640', modeof('kept.out'), 640
call check 'it holds the data', readfile('kept.out'), text

/* Other source modes: the umask takes its bits away; set-id and sticky bits never pass. */
do m = 1 to 3
  mode = word('755 4755 1664', m)
  src = 'src'm'.txt'
  call writefile src, text
  call setmode src, mode
  call check 'compress a' mode 'file', PKCompressFile(src, 'src'm'.cmp', 'c.', '0'), '0'
  call check 'its archive gets' mode 'less the umask', modeof('src'm'.cmp'), masked(right(mode, 3), umask)
  call check 'restore it', PKDecompressFile('src'm'.cmp', 'src'm'.out', 'd.', '0'), '0'
  call check 'the restored file too', modeof('src'm'.out'), masked(right(mode, 3), umask)
end

exit testsdone()

setmode: procedure
  parse arg name, mode
  address system 'chmod' mode name
  return

modeof: procedure
  parse arg name
  address system 'stat -c %a' name with output stem out.
  return strip(out.1)

/* The octal digits of mode with the umask's bits taken away, digit by digit. */
masked: procedure
  parse arg mode, mask
  result = ''
  do i = 1 to 3
    result = result || c2d(bitand(d2c(substr(mode, i, 1)), bitxor(d2c(substr(mask, i, 1)), 'FF'x)))
  end
  return strip(result, 'L', '0')
