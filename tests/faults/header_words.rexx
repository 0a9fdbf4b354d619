/* SPDX-License-Identifier: MIT */
/* The CRC header's three words at their extremes (0, 7FFFFFFF, 80000000, FFFFFFFF), one word
   at a time, in front of an intact stream, through PKDecompressFile with the header flag.
   Every header that PKCompressFile writes holds the length 12 and the CRC position 9; a header
   with any other word there is not this format: the result is "2" (as for a bad mode byte)
   and the destination, which exists before each case, keeps its bytes. A CRC field that is
   not the data's CRC text is a mismatch ("30") that still restores the data and reports both
   texts. Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call loadlibs 'BRIMA'

original = copies('Header words at their extremes. ', 20)
kept = 'the destination as it was before the call'
call writefile 'original', original
call check 'compresses without a header', PKCompressFile('original', 'stream.cmp', 'c.', '0'), '0'
stream = readfile('stream.cmp')
crc_text = crctext(crc32(original))
words.1 = '0000000C'   /* header_length */
words.2 = '00000009'   /* crc_position */
words.3 = crc_text     /* crc_field */

/* word value expected-result */
cases = 'length 00000000 2;  length 7FFFFFFF 2;  length 80000000 2;  length FFFFFFFF 2;' ,
        'length 0000000D 2;  position 00000000 2; position 7FFFFFFF 2; position 80000000 2;' ,
        'position FFFFFFFF 2; position 00000008 2;' ,
        'crc 00000000 30;     crc 7FFFFFFF 30;     crc 80000000 30;     crc FFFFFFFF 30'
tried = 0
do while cases \= ''
  parse var cases name value expected ';' cases
  w = wordpos(name, 'length position crc')
  header = ''
  do k = 1 to 3
    if k = w then header = header || x2c(value)
    else header = header || x2c(words.k)
  end
  tried = tried + 1
  call writefile 'case'tried'.cmp', header || stream
  call writefile 'case'tried'.out', kept
  drop d.
  r = PKDecompressFile('case'tried'.cmp', 'case'tried'.out', 'd.', '1')
  label = name '=' value
  call check label 'result', r, expected
  if r == '30' then do
    call check label 'restores the data', readfile('case'tried'.out'), original
    call check label 'computed CRC text', d.1, crc_text
    call check label 'header CRC text', d.4, value
  end
  else do
    call check label 'leaves the destination as it was', readfile('case'tried'.out'), kept
    call check label 'sets no stem', symbol('D.0'), 'LIT'
  end
end
say 'header words: cases tried' tried

exit testsdone()
