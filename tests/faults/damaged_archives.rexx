/* SPDX-License-Identifier: MIT */
/* Damaged archives through PKDecompressFile: every single-bit flip and every cut of small
   headered compressed files. Whatever the damage, the interpreter must survive, the result
   must be one of 0, 1, 2, 3, 4 and 30, and no damage that changes the restored bytes may pass
   as "0" (the header's CRC is there to catch it). A flip inside the CRC field itself, or one
   that leaves the restored bytes as they were (a padding bit, say), may pass. A cut keeps the
   tokens before it, so it must give 3 when 4 or fewer stream bytes are left and 4 otherwise.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

allowed = '0 1 2 3 4 30'
header_size = 12
crc_field_first = 9          /* 1-based offsets of the CRC field within the file */
crc_field_last = 12

/* A short text with repeats (literals and copies), and bytes of every kind for binary mode. */
text = 'Invoice 1047: 12 reams of paper, 12 boxes of pens; invoice 1048: 12 reams of paper.' ,
       || '0d0a'x || 'Paid in full.' || '0d0a'x
bin = ''
do i = 0 to 95
  bin = bin || d2c((i * 37 + 11) // 256)
end
bin = bin || left(bin, 40) || xrange('00'x, '1F'x)

/* mode, dictionary size, data */
archives.0 = 2
archives.1 = 'A 4096' text
archives.2 = 'B 1024' bin

do a = 1 to archives.0
  parse var archives.a mode size original
  call writefile 'original', original
  r = PKCompressFile('original', 'good.cmp', 'c.', '1', mode, size)
  call check 'archive' a 'compresses', r, '0'
  good = readfile('good.cmp')
  call check 'archive' a 'restores intact', restore(good), '0'
  call check 'archive' a 'intact bytes', readfile('restored'), original

  /* Every single-bit flip. */
  tried = 0; passed_changed = 0; outside = 0
  do r_i = 1 to words(allowed); w = word(allowed, r_i); seen.w = 0; end
  do i = 1 to length(good)
    byte = substr(good, i, 1)
    do bit = 0 to 7
      flipped = overlay(bitxor(byte, d2c(2 ** bit)), good, i)
      r = restore(flipped)
      tried = tried + 1
      if wordpos(r, allowed) = 0 then do
        outside = outside + 1
        call check 'archive' a 'flip of byte' i 'bit' bit 'gives a documented result', r, allowed
        iterate
      end
      seen.r = seen.r + 1
      if r == '0' & i >= crc_field_first & i <= crc_field_last then iterate
      if r == '0' then if readfile('restored') \== original then do
        passed_changed = passed_changed + 1
        call check 'archive' a 'flip of byte' i 'bit' bit 'changes the data yet passes', ,
                   'restored bytes differ', 'result other than 0'
      end
    end
  end
  call check 'archive' a 'no flip outside the documented results', outside, 0
  call check 'archive' a 'no changed data passes the CRC', passed_changed, 0
  say 'archive' a '('mode size',' length(good) 'bytes): flips tried' tried';' summary()

  /* Every cut, from nothing to one byte short. */
  tried = 0
  do r_i = 1 to words(allowed); w = word(allowed, r_i); seen.w = 0; end
  do n = 0 to length(good) - 1
    r = restore(left(good, n))
    tried = tried + 1
    if wordpos(r, allowed) > 0 then seen.r = seen.r + 1
    expected = 4
    if n - header_size < 4 then expected = 3
    call check 'archive' a 'cut to' n 'bytes', r, expected, 'quiet'
  end
  say 'archive' a ': cuts tried' tried';' summary()
end

exit testsdone()

/* Writes the damaged archive and restores it with the header flag; returns the result. */
restore: procedure
  parse arg data
  call writefile 'damaged.cmp', data
  return PKDecompressFile('damaged.cmp', 'restored', 'd.', '1')

summary: procedure expose allowed seen.
  line = 'results'
  do k = 1 to words(allowed)
    w = word(allowed, k)
    if seen.w > 0 then line = line w'='seen.w
  end
  return line
