/* SPDX-License-Identifier: MIT */
/* Incorrect calls of every TALVENOR function (wrong argument counts, omitted arguments, names
   too long for a name buffer or holding a NUL, remote names that UUDecode would refuse or
   change), which raise error 40 and open nothing; UURemoveFile; loading, dropping and the upper-case
   entry points.
   Argument: the scratch directory (also the working directory). */
parse arg scratch .
options 'NOEXT_COMMANDS_AS_FUNCS'      /* an unknown function is an error, not a shell command */
lf = '0a'x
call loadlibs 'TALVENOR'
call writefile 'in.bin', 'ABC'
address system 'chmod 640 in.bin'
call UUEncode 'in.bin', 'good.bin', 'good.uu'

/* Argument counts and omitted arguments. */
call expect 'UUEncode without arguments', 40, "UUEncode()"
call expect 'UUEncode with one argument', 40, "UUEncode('in.bin')"
call expect 'UUEncode with two arguments', 40, "UUEncode('in.bin', 'r')"
call expect 'UUEncode with four arguments', 40, "UUEncode('in.bin', 'r', 'x1.uu', 'x')"
call expect 'UUEncode, source omitted', 40, "UUEncode(, 'r', 'x2.uu')"
call expect 'UUEncode, remote name omitted', 40, "UUEncode('in.bin', , 'x3.uu')"
call expect 'UUEncode, destination omitted', 40, "UUEncode('in.bin', 'r', )"
call expect 'UUDecode without arguments', 40, "UUDecode()"
call expect 'UUDecode with two arguments', 40, "UUDecode('good.uu', 'x')"
call expect 'UUDecode, both omitted', 40, "UUDecode(, )"
call expect 'UURemoveFile without arguments', 40, "UURemoveFile()"
call expect 'UURemoveFile with two arguments', 40, "UURemoveFile('in.bin', 'x')"
call expect 'UURemoveFile, omitted', 40, "UURemoveFile(, )"
call expect 'SysLoadUUFuncs with an argument', 40, "SysLoadUUFuncs('x')"
call expect 'SysDropUUFuncs with an argument', 40, "SysDropUUFuncs('x')"
call check 'incorrect calls create nothing', existsize('x1.uu') existsize('x2.uu') existsize('x3.uu'), '-1 -1 -1'
call check 'incorrect calls remove nothing', existsize('in.bin'), 3
call check 'UUDecode of an incorrect call decoded nothing', existsize('good.bin'), -1

/* Name lengths: 259 characters fit a name buffer, 260 do not. */
address system 'mkdir -p' copies('d/', 127)
name259 = copies('d/', 127) || 'abcde'
name260 = copies('d/', 127) || 'abcdef'
call check 'name lengths', length(name259) length(name260), '259 260'
call expect 'UUEncode, source of 260 characters', 40, "UUEncode('"name260"', 'r', 'x4.uu')"
call expect 'UUEncode, remote name of 260 characters', 40, "UUEncode('in.bin', '"name260"', 'x5.uu')"
call expect 'UUEncode, destination of 260 characters', 40, "UUEncode('in.bin', 'r', '"name260"')"
call expect 'UUDecode, source of 260 characters', 40, "UUDecode('"name260"')"
call check 'too long names create nothing', existsize('x4.uu') existsize('x5.uu') existsize(name260), '-1 -1 -1'
call check 'destination of 259 characters', UUEncode('in.bin', 'r259', name259), '0'
call check 'source of 259 characters', UUDecode(name259), '0'
call check 'decoded from it', readfile('r259'), 'ABC'
call check 'remote name of 259 characters', UUEncode('in.bin', name259, 'long.uu'), '0'
call check 'its begin line', linein('long.uu'), 'begin 640' name259
call stream 'long.uu', 'c', 'close'

/* Names no file can have, and remote names that would not come back from their begin line
   as they were given: error 40, and no text is written. */
tab = '09'x
long_component = copies('c', 256)
remote.0 = 0
call refusedremote 'NUL in the remote name', 'r' || '00'x
call refusedremote 'LF in the remote name', 'r' || lf || 'M'
call refusedremote 'CR in the remote name', 'r' || '0d'x
call refusedremote 'empty remote name', ''
call refusedremote 'a leading blank', ' report'
call refusedremote 'a leading tab', tab || 'report'
call refusedremote 'a trailing blank', 'report '
call refusedremote 'a trailing tab', 'report' || tab
call refusedremote 'blanks only', '   '
call refusedremote 'an absolute name', '/tmp/report'
call refusedremote 'the parent folder', '../report'
call refusedremote 'a .. component inside', 'sub/../report'
call refusedremote 'a name that is ..', '..'
call refusedremote 'a component of 256 bytes', long_component
call refusedremote 'a folder of 256 bytes', long_component'/f'
call refusedremote 'a name ending in /', 'sub/'
call refusedremote 'a name that is .', '.'
call refusedremote 'a last part that is .', 'sub/.'
call expect 'UUEncode, NUL in the source', 40, "UUEncode('in.bin' || '00'x || 'x', 'r', 'x6.uu')"
call expect 'UUEncode, NUL in the destination', 40, "UUEncode('in.bin', 'r', 'x7.uu' || '00'x || 'x')"
call expect 'UUDecode, NUL in the source', 40, "UUDecode('good.uu' || '00'x)"
call check 'no text for them', existsize('x6.uu') existsize('x7.uu'), '-1 -1'
do i = 1 to remote.0
  call check 'no text for' remote.i, existsize('remote' || i || '.uu'), -1
end
call writefile 'kept.uu', 'an existing text'
call expect 'UUEncode over an existing text, remote name refused', 40, "UUEncode('in.bin', ' x', 'kept.uu')"
call check 'the existing text is kept', readfile('kept.uu'), 'an existing text'
/* The longest component, blanks and dots inside, names into folders are taken. */
call check 'a component of 255 bytes', UUEncode('in.bin', copies('c', 255), 'c255.uu'), '0'
call check 'its begin line', linein('c255.uu'), 'begin 640' copies('c', 255)
call stream 'c255.uu', 'c', 'close'
call check 'inner blanks and dots', UUEncode('in.bin', 'a b' || tab || 'c..d', 'inner.uu'), '0'
call check 'its begin line', linein('inner.uu'), 'begin 640 a b' || tab || 'c..d'
call stream 'inner.uu', 'c', 'close'
call check 'a file name ending in a dot', UUEncode('in.bin', 'report.', 'dotend.uu'), '0'
call check 'its begin line', linein('dotend.uu'), 'begin 640 report.'
call stream 'dotend.uu', 'c', 'close'
call check 'empty source name', UUEncode('', 'r', 'emptysrc.uu'), '1'
call check 'empty destination name', UUEncode('in.bin', 'r', ''), '1'
call check 'empty UUDecode source name', UUDecode(''), '1'

/* UURemoveFile. */
call writefile 'doomed.txt', 'x'
call check 'remove an existing file', UURemoveFile('doomed.txt'), '0'
call check 'the file is gone', existsize('doomed.txt'), -1
call check 'remove it again', UURemoveFile('doomed.txt'), '-1'
call check 'remove a file that never existed', UURemoveFile('never.txt'), '-1'
call check 'remove the empty name', UURemoveFile(''), '-1'
call writefile 'with space.txt', 'x'
call check 'remove a name with a space', UURemoveFile('with space.txt'), '0'
call check 'that file is gone', existsize('with space.txt'), -1
address system 'mkdir -p keepdir'
call check 'a folder is not removed', UURemoveFile('keepdir'), '-1'
call check 'the folder stays', stream('keepdir', 'c', 'query exists') \== '', 1
call check 'a name with a NUL is not removed', UURemoveFile('in.bin' || '00'x), '-1'
call check 'in.bin is still there', existsize('in.bin'), 3
call check 'a name longer than any path', UURemoveFile(copies('z', 5000)), '-1'
call writefile name259, 'x'
call check 'remove a name of 259 characters', UURemoveFile(name259), '0'
call check 'removed from an absolute name', UURemoveFile(scratch'/r259'), '0'

/* The upper-case entry points are the same functions. */
call RxFuncAdd 'UpperEncode', 'TALVENOR', 'UUENCODE'
call RxFuncAdd 'UpperDecode', 'TALVENOR', 'UUDECODE'
call RxFuncAdd 'UpperRemove', 'TALVENOR', 'UUREMOVEFILE'
call check 'UUENCODE', UpperEncode('in.bin', 'upper.bin', 'upper.uu'), '0'
call check 'UUDECODE', UpperDecode('upper.uu'), '0'
call check 'UUDECODE output', readfile('upper.bin'), 'ABC'
call check 'UUREMOVEFILE', UpperRemove('upper.bin'), '0'
call expect 'UUENCODE checks its arguments too', 40, "UpperEncode('in.bin')"

/* Loading twice, dropping, loading again. */
call check 'load twice', SysLoadUUFuncs() || SysLoadUUFuncs(), ''
call check 'drop', SysDropUUFuncs(), ''
call expect 'UUEncode after drop', 43, "UUEncode('in.bin', 'r', 'y.uu')"
call expect 'UUDecode after drop', 43, "UUDecode('good.uu')"
call expect 'UURemoveFile after drop', 43, "UURemoveFile('in.bin')"
call expect 'SysDropUUFuncs after drop', 43, "SysDropUUFuncs()"
call expect 'SysLoadUUFuncs after drop', 43, "SysLoadUUFuncs()"
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call check 'load again', SysLoadUUFuncs(), ''
call check 'UUDecode after loading again', UUDecode('good.uu'), '0'
call check 'its output', readfile('good.bin'), 'ABC'

exit testsdone()

/* refusedremote(label, name): UUEncode with that remote name is error 40. */
refusedremote: procedure expose remote.
  parse arg label, name
  n = remote.0 + 1
  remote.0 = n
  remote.n = label
  call expect 'UUEncode,' label, 40, "UUEncode('in.bin', x2c('"c2x(name)"'), 'remote" || n || ".uu')"
  return
