/* SPDX-License-Identifier: MIT */
/* One job of the concurrent-calls test, run by the interpreter on a thread of its own:
   compress and restore one file, uuencode and uudecode it, in the order asked for.
   Arguments: input file, tag for the output names, header flag, mode, dictionary size,
   order ("pk" or "uu" first). Returns the four results and the two CRC stems. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg input, tag, header, mode, size, order
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs
call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'
call SysLoadUUFuncs

if order == 'uu' then do
  uu = uuroad()
  pk = pkroad()
end
else do
  pk = pkroad()
  uu = uuroad()
end
return pk uu

pkroad:
  c. = ''; d. = ''
  r1 = PKCompressFile(input, tag'.cmp', 'c.', header, mode, size)
  r2 = PKDecompressFile(tag'.cmp', tag'.out', 'd.', header)
  return r1 r2 c.1 d.1

uuroad:
  r3 = UUEncode(input, tag'.dec', tag'.uu')
  r4 = UUDecode(tag'.uu')
  return r3 r4
