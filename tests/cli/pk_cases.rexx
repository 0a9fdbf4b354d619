/* SPDX-License-Identifier: MIT */
/* Runs PKCompressFile and PKDecompressFile on a list of cases and prints each result, one a
   line, so that the brima tests can compare the files and the exit statuses of brima with
   what the REXX functions do. Argument: the list file. Each line is one case:
     C header mode dictionary source destination
     D header source destination
   with the arguments passed as they are (header 1 or 0, mode A or B). */
parse arg list
options NOEXT_COMMANDS_AS_FUNCS
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
call SysLoadCMPFuncs
do while lines(list) > 0
  line = linein(list)
  select
    when word(line, 1) == 'C' then do
      parse var line . header mode dictionary source destination
      say PKCompressFile(source, destination, 'res.', header, mode, dictionary)
    end
    when word(line, 1) == 'D' then do
      parse var line . header source destination
      say PKDecompressFile(source, destination, 'res.', header)
    end
    otherwise do
      say 'bad case line:' line
      exit 1
    end
  end
end
exit 0
