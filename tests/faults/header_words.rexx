/* The CRC header's three words at their extremes (0, 7FFFFFFF, 80000000, FFFFFFFF), one word
   at a time, in front of an intact stream, through PKDecompressFile with the header flag.
   The reader takes the length and the CRC position as signed numbers: a CRC position below 9
   skips nothing and a length not beyond the CRC field skips nothing, so those restore the data;
   words that send the reader past the end of the file leave the decompressor nothing (3); a
   CRC field that is not the data's CRC text is a mismatch (30) that still restores the data
   and reports both texts. Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs

original = copies('Header words at their extremes. ', 20)
call writefile 'original', original
call check 'compresses without a header', PKCompressFile('original', 'stream.cmp', 'c.', '0'), '0'
stream = readfile('stream.cmp')
crc_text = crctext(crc32(original))
words.1 = '0000000C'   /* header_length */
words.2 = '00000009'   /* crc_position */
words.3 = crc_text     /* crc_field */

/* word value expected-result */
cases = 'length 00000000 0;  length 7FFFFFFF 3;  length 80000000 0;  length FFFFFFFF 0;' ,
        'position 00000000 0; position 7FFFFFFF 3; position 80000000 0; position FFFFFFFF 0;' ,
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
  call writefile 'case.cmp', header || stream
  drop d.
  r = PKDecompressFile('case.cmp', 'case.out', 'd.', '1')
  tried = tried + 1
  label = name '=' value
  call check label 'result', r, expected
  if r == '0' | r == '30' then do
    call check label 'restores the data', readfile('case.out'), original
    call check label 'computed CRC text', d.1, crc_text
    if name == 'crc' then call check label 'header CRC text', d.4, value
  end
  if r == '3' then call check label 'writes nothing', existsize('case.out'), 0
end
say 'header words: cases tried' tried

exit testsdone()
