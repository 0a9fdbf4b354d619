/* SPDX-License-Identifier: MIT */
/* One BRIMA file call, as a REXX user makes it, for the benchmark's timed and measured runs:
     regina brima_file.rexx compress SOURCE DESTINATION   (PKCompressFile, CRC header on)
     regina brima_file.rexx restore SOURCE DESTINATION    (PKDecompressFile, header expected)
     regina brima_file.rexx load                          (only loads the library)
   Exits 0 when the call answered "0", 1 when it answered anything else, 2 on a bad command. */
parse arg op source destination
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs
if RxFuncQuery('PKCompressFile') \= 0 then do
  say 'BRIMA did not load'
  exit 1
end
select
  when op = 'compress' then r = PKCompressFile(source, destination)
  when op = 'restore' then r = PKDecompressFile(source, destination, 'crc.', '1')
  when op = 'load' then r = 0
  otherwise
    say 'usage: brima_file.rexx compress|restore|load [source destination]'
    exit 2
end
if r \= 0 then do
  say op 'of' source 'answered' r
  exit 1
end
exit 0
