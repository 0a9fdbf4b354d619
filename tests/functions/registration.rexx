/* SPDX-License-Identifier: MIT */
/* Registering and dropping BRIMA's functions through the interpreter: the load and drop
   functions refuse arguments (40) and then change nothing; load twice and drop answer the
   empty string; after the drop no name resolves. The library exports each function under its
   name in capitals too, and the interpreter finds those exports as entry names; nothing else
   is exported. Argument: the scratch directory (also the working directory). */
parse arg scratch .
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
numeric digits 12

call writefile 'data.txt', copies('registration ', 100)
functions = 'SysLoadCMPFuncs SysDropCMPFuncs PKCompressFile PKDecompressFile'

/* Only the load function registered: an argument makes the call incorrect, registers nothing. */
call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'
do i = 1 to 3
  args = word("'x' '' 'a','b'", i)
  call expect 'load with arguments' args, 40, 'SysLoadCMPFuncs('args')'
end
call expect 'nothing registered by it', 43, "PKCompressFile('data.txt', 'a.cmp')"
call check 'load', SysLoadCMPFuncs(), ''
call check 'load again', SysLoadCMPFuncs(), ''
call check 'the functions resolve', PKCompressFile('data.txt', 'a.cmp'), '0'

/* Drop with an argument: incorrect, and every name stays. */
call expect 'drop with an argument', 40, "SysDropCMPFuncs('x')"
call expect 'drop with an empty argument', 40, "SysDropCMPFuncs('')"
call check 'the functions still resolve', PKDecompressFile('a.cmp', 'a.out', 's.', '1'), '0'
call check 'drop', SysDropCMPFuncs(), ''
do i = 1 to words(functions)
  call expect word(functions, i) 'after the drop', 43, word(functions, i)'()'
end

/* The exports in capitals, registered under names of our own, do what the functions do. */
call RxFuncAdd 'UpperLoad', 'BRIMA', 'SYSLOADCMPFUNCS'
call RxFuncAdd 'UpperDrop', 'BRIMA', 'SYSDROPCMPFUNCS'
call RxFuncAdd 'UpperCompress', 'BRIMA', 'PKCOMPRESSFILE'
call RxFuncAdd 'UpperDecompress', 'BRIMA', 'PKDECOMPRESSFILE'
drop u.
call check 'PKCOMPRESSFILE compresses', UpperCompress('data.txt', 'b.cmp', 'u.'), '0'
call check 'the same bytes as PKCompressFile', readfile('b.cmp') == readfile('a.cmp'), 1
call check 'and sets the stem', u.0 u.2 u.3, '3 0000000C 00000009'
drop u.
call check 'PKDECOMPRESSFILE restores', UpperDecompress('b.cmp', 'b.out', 'u.', '1'), '0'
call check 'the data', readfile('b.out'), readfile('data.txt')
call check 'SYSLOADCMPFUNCS loads', UpperLoad(), ''
call check 'the mixed-case names resolve', PKCompressFile('data.txt', 'c.cmp'), '0'
call check 'SYSDROPCMPFUNCS drops', UpperDrop(), ''
call expect 'PKCompressFile after that drop', 43, "PKCompressFile('data.txt', 'd.cmp')"

/* The library's dynamic symbols: the four names and their capitals, nothing else. */
library = ''
path = value('LD_LIBRARY_PATH', , 'ENVIRONMENT')
do while path \== '' & library == ''
  parse var path dir ':' path
  if stream(dir'/libbrima.so', 'c', 'query exists') \== '' then library = dir'/libbrima.so'
end
call check 'libbrima.so found on the loader path', library \== '', 1
address system 'nm -D --defined-only' library with output stem sym.
exported = ''
do i = 1 to sym.0
  exported = exported word(sym.i, words(sym.i))
end
want = ''
do i = 1 to words(functions)
  want = want word(functions, i) translate(word(functions, i))
end
call check 'exported symbols', sorted(exported), sorted(want)

exit testsdone()

sorted: procedure
  parse arg list
  do i = 1 to words(list)
    do j = i + 1 to words(list)
      if word(list, j) << word(list, i) then do
        a = word(list, i); b = word(list, j)
        list = subword(list, 1, i - 1) b subword(list, i + 1, j - i - 1) a subword(list, j + 1)
      end
    end
  end
  return space(list)
