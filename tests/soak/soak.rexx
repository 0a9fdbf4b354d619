/* SPDX-License-Identifier: MIT */
/* The interpreter's part of the long run (tests/soak/soak.sh): compress a large file with the
   CRC header and restore it, timing both calls and checking their results and CRC stems
   against the CRC-32 that the script computed independently.
   Arguments: source, archive, restored file, the source's CRC-32 as 8 lower-case hex digits. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg source archive restored crc .
numeric digits 20
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs

size = stream(source, 'c', 'query size')
call time 'R'
r = PKCompressFile(source, archive, 'c.', '1', 'A', 4096)
compress_s = time('E')
archive_size = stream(archive, 'c', 'query size')
call check 'PKCompressFile result', r, '0'
call check 'PKCompressFile stem.1 is the CRC', c.1, strip(crc, 'L', '0')
say 'soak: compressed' size 'bytes to' archive_size 'bytes (' || format(100 * archive_size / size, , 1) ,
    || '%) in' format(compress_s, , 1) 's,' format(size / compress_s / 1e6, , 1) 'MB/s'

call time 'R'
r = PKDecompressFile(archive, restored, 'd.', '1')
restore_s = time('E')
call check 'PKDecompressFile result', r, '0'
text = left(strip(translate(crc), 'L', '0'), 8, '0')
call check 'PKDecompressFile stem.1 is the CRC text', d.1, text
call check 'PKDecompressFile stem.4 is the header CRC text', d.4, text
call check 'restored size', stream(restored, 'c', 'query size'), size
say 'soak: restored in' format(restore_s, , 1) 's,' format(size / restore_s / 1e6, , 1) 'MB/s'

exit testsdone()
