/* SPDX-License-Identifier: MIT */
/* expect(label, error, expression): checks that the REXX expression (a text; see outcome())
   raises the syntax error numbered error, as an incorrect call to an external function raises
   40 and a routine that is not found 43. A value returned instead is a failure that shows it. */
parse arg label, want, expression
got = outcome(expression)
if \abbrev(got, 'error ') then got = 'returned' got
call check label, got, 'error' want
return ''
