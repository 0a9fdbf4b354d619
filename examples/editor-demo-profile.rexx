/* SPDX-License-Identifier: MIT */
/* editor-demo-profile.rexx: the profile the demo editor runs. It loads LUMAREX and adds a
   Tools menu: a macro held in the item itself, a separator, a macro kept in a file beside this
   profile; and one item for the editor's own File menu (titles match regardless of case).
   Items get the ids 1500, 1501, ... in the order they are added. */
parse source . . me
here = left(me, lastpos('/', me))

/* RxFuncAdd answers 0 once the library is loaded, another number when it is not found. */
if RxFuncAdd('LUMARExLoadFuncs', 'LUMAREX', 'LUMARExLoadFuncs') \== 0 then do
  say 'LUMAREX did not load: liblumarex.so is not on the loader''s path'
  say '(run with LD_LIBRARY_PATH=build/lib, or after make install)'
  exit 1
end
call LUMARExLoadFuncs

say 'profile: registering menu items (1 means registered)'
call Add 'Tools', '~Hello', ,
         "/* */ parse arg frame; say '  macro Hello: running on a thread of its own for' frame"
call Add 'Tools', '-', 'a separator runs nothing'
call Add 'Tools', '~Stamp the window', here'editor-demo-macro.rexx'
call Add '~FILE', 'Print pre~view', "/* */ say '  macro Print preview: nothing to print yet'"
exit 0

Add: procedure
  parse arg title, text, macro
  say '  ' title '>' text ':' LUMARExAddMenuItem(title, text, macro)
  return
