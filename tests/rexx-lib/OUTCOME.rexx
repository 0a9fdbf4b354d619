/* SPDX-License-Identifier: MIT */
/* outcome(expression): evaluates the REXX expression (a text, run here by INTERPRET) and
   returns its value, or "error N" when it raises syntax error N (40 for an incorrect call to an
   external function, 43 for a routine that is not found). The expression runs in this
   routine's own variables: a caller that needs one of its values puts it into the text, and
   stem variables that the expression sets are not seen by the caller. */
options NOEXT_COMMANDS_AS_FUNCS  /* a routine that is not found is error 43, not a command */
parse arg expression
options NOEXT_COMMANDS_AS_FUNCS  /* an unknown routine is error 43, never a shell command */
signal on syntax name raised
interpret 'value =' expression
return value
raised:
return 'error' rc
