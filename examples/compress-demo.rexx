/* SPDX-License-Identifier: MIT */
/* compress-demo.rexx: compress a file with BRIMA, restore it with its CRC checked, and show
   what each call put in its stem.

   Run it with the libraries on the loader's path:
     LD_LIBRARY_PATH=build/lib regina examples/compress-demo.rexx [folder]
   It works in the folder given (default: the current one) and leaves report.txt,
   report.cmp and report.out there. */
parse arg folder .
if folder \== '' then call directory folder

/* RxFuncAdd answers 0 once the library is loaded, another number when it is not found. */
if RxFuncAdd('SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs') \== 0 then do
  say 'BRIMA did not load: libbrima.so is not on the loader''s path'
  say '(run with LD_LIBRARY_PATH=build/lib, or after make install)'
  exit 1
end
call SysLoadCMPFuncs

/* A small report to work on. */
call stream 'report.txt', 'c', 'open write replace'
do month = 1 to 12
  call lineout 'report.txt', 'Month' right(month, 2) ': sales' month * 1250 'units, returns' month * 3
end
call stream 'report.txt', 'c', 'close'
say 'report.txt:' stream('report.txt', 'c', 'query size') 'bytes'

r = PKCompressFile('report.txt', 'report.cmp', 'packed.')
say 'PKCompressFile(report.txt, report.cmp, packed.) =' r
say '  report.cmp:' stream('report.cmp', 'c', 'query size') 'bytes (12-byte CRC header included)'
do i = 0 to packed.0
  say '  packed.'i '=' packed.i
end

r = PKDecompressFile('report.cmp', 'report.out', 'restored.', '1')
say 'PKDecompressFile(report.cmp, report.out, restored., 1) =' r
do i = 0 to restored.0
  say '  restored.'i '=' restored.i
end
if r == '0' then say '  CRC checked: the restored file matches the header (restored.1 = restored.4)'
else say '  the restored data does not match its header'

same = charin('report.txt', 1, chars('report.txt')) == charin('report.out', 1, chars('report.out'))
say 'report.out is' word('different identical', same + 1) 'to report.txt'
exit (r \== '0') | \same
