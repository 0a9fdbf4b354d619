/* SPDX-License-Identifier: MIT */
/* uuencode-demo.rexx: turn a file into uuencoded text with TALVENOR, restore it from that
   text, check that every byte came back, and tidy up with UURemoveFile.

   Run it with the libraries on the loader's path:
     LD_LIBRARY_PATH=build/lib regina examples/uuencode-demo.rexx [folder]
   It works in the folder given (default: the current one) and leaves picture.bin,
   picture.uu and restored.bin there. */
parse arg folder .
if folder \== '' then if directory(folder) == '' then do
  say 'cannot work in the folder' folder
  exit 1
end

/* RxFuncAdd answers 0 once the library is loaded, another number when it is not found. */
if RxFuncAdd('SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs') \== 0 then do
  say 'TALVENOR did not load: libtalvenor.so is not on the loader''s path'
  say '(run with LD_LIBRARY_PATH=build/lib, or after make install)'
  exit 1
end
call SysLoadUUFuncs

/* A small binary file to work on: every byte value, then a line of text. */
data = xrange('00'x, 'FF'x) || 'Greetings from TALVENOR.' || '0a'x
call stream 'picture.bin', 'c', 'open write replace'
call charout 'picture.bin', data
call stream 'picture.bin', 'c', 'close'
say 'picture.bin:' stream('picture.bin', 'c', 'query size') 'bytes'

/* The text names the file it restores to: "restored.bin". */
r = UUEncode('picture.bin', 'restored.bin', 'picture.uu')
say 'UUEncode(picture.bin, restored.bin, picture.uu) =' r
say '  picture.uu:' stream('picture.uu', 'c', 'query size') 'bytes of text; it starts:'
do 3
  say '    |' || linein('picture.uu')
end
call stream 'picture.uu', 'c', 'close'

/* A mail program may put headers in front; UUDecode looks for the begin line. */
mail = 'From: demo@example.com' || '0a'x || 'Subject: a file for you' || '0a'x || '0a'x
call stream 'mail.txt', 'c', 'open write replace'
call charout 'mail.txt', mail || charin('picture.uu', 1, chars('picture.uu'))
call stream 'mail.txt', 'c', 'close'
call stream 'picture.uu', 'c', 'close'
r2 = UUDecode('mail.txt')
say 'UUDecode(mail.txt) =' r2 '(the text with two mail headers in front)'

restored = charin('restored.bin', 1, chars('restored.bin'))
call stream 'restored.bin', 'c', 'close'
same = restored == data
if same then say 'restored.bin:' length(restored) 'bytes, identical to picture.bin'
else say 'restored.bin:' length(restored) 'bytes, DIFFERENT from picture.bin'

say 'UURemoveFile(mail.txt) =' UURemoveFile('mail.txt') '(removed)'
say 'UURemoveFile(mail.txt) =' UURemoveFile('mail.txt') '(already gone)'
exit (r \== '0') | (r2 \== '0') | \same
