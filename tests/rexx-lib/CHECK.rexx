/* SPDX-License-Identifier: MIT */
/* check(label, actual, expected [, 'quiet']): prints "ok" or "FAIL" for one comparison (strict
   equality); with 'quiet' only a failure is printed, for programs that try hundreds of cases.
   Failures are counted in the process environment (REXX_TEST_FAILURES), where every routine
   of the running test program sees them; testsdone() reads the count at the end. */
parse arg label, actual, expected, quiet
if actual == expected then do
  if translate(quiet) \== 'QUIET' then say 'ok    ' label
  return ''
end
say 'FAIL  ' label': got "'actual'" expected "'expected'"'
failures = value('REXX_TEST_FAILURES', , 'ENVIRONMENT')
if \datatype(failures, 'W') then failures = 0
call value 'REXX_TEST_FAILURES', failures + 1, 'ENVIRONMENT'
return ''
