/* SPDX-License-Identifier: MIT */
/* A destination that takes only the first bytes of a file, as a quota or a disk that fills
   part-way: PKCompressFile and PKDecompressFile answer "21", set no stem, and leave exactly
   the bytes that fitted, wherever the limit falls (inside the header, on and beside the 2048-
   and 4096-byte blocks of the engine, on and beside the large blocks the library writes in).
   Each call runs in a child interpreter whose file size limit is set (with SIGXFSZ ignored,
   so the write that crosses it is short and the next one fails) by a small Python launcher.
   Arguments: the scratch directory (also the working directory); the child gets '.', the
   operation, source and destination, and exits with twice the call's answer, plus one when a
   stem variable was set. */
parse arg scratch op source destination .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'
parse source . . me

if op == 'compress' | op == 'restore' then do  /* the child */
  drop s.
  if op == 'compress' then r = PKCompressFile(source, destination, 's.')
  else r = PKDecompressFile(source, destination, 's.', '1')
  exit 2 * r + (symbol('S.0') == 'VAR')
end

/* Lines that carry their number and pseudo-random words, so that even the compressed stream
   runs past the last limit below. */
data = ''
seed = 7
do i = 1 to 240
  lines = ''
  do j = 1 to 100
    seed = (seed * 69069 + 1) // 4294967296
    lines = lines || 'record' i j d2x(seed) 'of the ledger,' ,
            copies(d2c(65 + seed // 26), seed // 9) || '0a'x
  end
  data = data || lines
end
call writefile 'data.txt', data
call check 'full compress', PKCompressFile('data.txt', 'full.cmp', 'c.'), '0'
packed = readfile('full.cmp')
placeholder = left(packed, 8) || 'FFFFFFFF'x || substr(packed, 13)

limits = '1 11 12 13 2048 4096 4097 65536 262143 262144 262145 266000'
do i = 1 to words(limits)
  limit = word(limits, i)
  call check 'compress cut at' limit, child(limit, 'compress', 'data.txt', 'cut.cmp'), 42
  call check 'compress cut at' limit 'keeps what fitted', ,
             readfile('cut.cmp') == left(placeholder, min(limit, length(packed))), 1
  call check 'restore cut at' limit, child(limit, 'restore', 'full.cmp', 'cut.txt'), 42
  call check 'restore cut at' limit 'keeps what fitted', ,
             readfile('cut.txt') == left(data, min(limit, length(data))), 1
end
call check 'limits below the compressed size' length(packed), length(packed) > word(limits, words(limits)), 1
exit testsdone()

/* Runs this program as the child under a file size limit of limit bytes: its exit status. */
child: procedure expose me
  trace off  /* the child's non-zero status is the answer, not a failed command */
  parse arg limit, op, source, destination
  address system 'rm -f' destination
  address system 'python3 -c "import os, resource, signal, sys;' ,
    'signal.signal(signal.SIGXFSZ, signal.SIG_IGN);' ,
    'resource.setrlimit(resource.RLIMIT_FSIZE, (int(sys.argv[1]), resource.RLIM_INFINITY));' ,
    'os.execvp(sys.argv[2], sys.argv[2:])"' limit 'regina' me '.' op source destination
  return rc
