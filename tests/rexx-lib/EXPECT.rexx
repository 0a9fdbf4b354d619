/* expect(label, error, expression): evaluates the REXX expression (a text, run here by
   INTERPRET) and checks that it raises the syntax error numbered error, as an incorrect call to
   an external function raises 40 and a routine that is not found 43. Returning a value instead
   is a failure that shows the value. The expression runs in this routine's own variables: a
   caller that needs one of its values puts it into the text. */
parse arg label, want, expression
signal on syntax name raised
interpret 'r =' expression
call check label, 'returned' r, 'error' want
return ''
raised:
call check label, 'error' rc, 'error' want
return ''
