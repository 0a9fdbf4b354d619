/* SPDX-License-Identifier: MIT */
/* uu_call.rexx: runs one TALVENOR function and says its result, for the test drivers that
   watch the standard streams and talk to other uuencode programs.
   Argument: the function name and its arguments, each introduced by "|"
   (UUDecode|text.uu calls UUDecode('text.uu')). Prints nothing else. */
parse arg func '|' rest
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call SysLoadUUFuncs
call_args = ''
n = 0
if pos('|', arg(1)) > 0 then do until rest == ''
  parse var rest piece '|' rest
  n = n + 1
  a.n = piece
  if n > 1 then call_args = call_args || ','
  call_args = call_args || 'a.' || n
end
interpret 'say' func || '(' || call_args || ')'
exit 0
