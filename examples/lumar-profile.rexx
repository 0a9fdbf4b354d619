/* SPDX-License-Identifier: MIT */
/* lumar-profile.rexx: a profile for the lumar editor that adds a Tools menu using all three
   libraries on the window's file (as last saved):

     Tools > Compress the file (BRIMA)    FILE.cmp beside it, its size in the status line
     Tools > Uuencode the file (TALVENOR) FILE.uue beside it, opened in a window of its own
     Tools > CRC-32 of the file (BRIMA)   the CRC in the status line
     Tools > Upper-case the selection     the selected text in capitals

   Run it with:  build/bin/lumar --profile examples/lumar-profile.rexx README.md
   (or copy it to ~/.config/lumar/profile.rexx). Each macro runs on a thread of its own with
   its window as its argument, and reaches the window through the host functions
   (LumarQueryFile, LumarSetStatus, ...). Libraries other than LUMAREX are loaded by each
   macro for its own thread. */

call RxFuncAdd 'LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs'
call LUMARExLoadFuncs

/* Every macro starts the same way: its window w and the window's file, or a word in the
   status line and an end when the text was never saved. */
start = "/* */ parse arg w; file = LumarQueryFile(w);" ,
        "if file = '' then do; call LumarSetStatus w, 'Save the text to a file first'; exit; end;"
brima = "call RxFuncAdd 'SysLoadCMPFuncs', 'BRIMA', 'SysLoadCMPFuncs'; call SysLoadCMPFuncs;"
talvenor = "call RxFuncAdd 'SysLoadUUFuncs', 'TALVENOR', 'SysLoadUUFuncs'; call SysLoadUUFuncs;"

call Add '~Compress the file (BRIMA)', start brima ,
    "r = PKCompressFile(file, file'.cmp', 'crc.');" ,
    "if r \= 0 then call LumarSetStatus w, 'BRIMA could not compress' file '(result' r')';" ,
    "else call LumarSetStatus w, 'BRIMA: wrote' file'.cmp,' stream(file'.cmp', 'c', 'query size')" ,
    "'bytes from' stream(file, 'c', 'query size') '(CRC-32' crc.1')'"

call Add '~Uuencode the file (TALVENOR)', start talvenor ,
    "name = substr(file, lastpos('/', file) + 1);" ,
    "if UUEncode(file, name, file'.uue') \= 0 then call LumarSetStatus w, 'TALVENOR could not encode' file;" ,
    "else do; call LumarSetStatus w, 'TALVENOR: wrote' file'.uue'; call LumarOpenFile file'.uue'; end"

/* The CRC comes from compressing into nothing: BRIMA reports the CRC of what it read. */
call Add 'CRC-~32 of the file (BRIMA)', start brima ,
    "r = PKCompressFile(file, '/dev/null', 'crc.');" ,
    "if r \= 0 then call LumarSetStatus w, 'BRIMA could not read' file '(result' r')';" ,
    "else call LumarSetStatus w, 'CRC-32 of' file':' translate(right(crc.1, 8, 0))"

call Add '-', 'a separator'

call Add 'Upper-case the ~selection', ,
    "/* */ parse arg w; selected = LumarQuerySelection(w);" ,
    "if selected == '' then call LumarSetStatus w, 'Select some text first';" ,
    "else call LumarInsertText w, translate(selected)"
exit 0

Add: procedure
  parse arg text, macro
  if LUMARExAddMenuItem('~Tools', text, macro) \== '1' then
    say 'lumar-profile: no room for' text
  return
