/* SPDX-License-Identifier: MIT */
/* testsdone(): prints the verdict of the running test program and returns its exit code:
   0 when every check passed, 1 when any failed. Use it as: exit testsdone() */
failures = value('REXX_TEST_FAILURES', , 'ENVIRONMENT')
if \datatype(failures, 'W') then failures = 0
if failures > 0 then do
  say failures 'check(s) failed'
  return 1
end
say 'all checks passed'
return 0
