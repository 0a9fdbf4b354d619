# SPDX-License-Identifier: MIT
# Runs one test in a fresh folder of its own; fails on a non-zero exit.
#
# SCRATCH is the test's own folder: it is removed with whatever an earlier run left there and
# made again, and the test runs in SCRATCH/work. So what a test writes even one level above
# its working folder (a refused "../name" that got through after all) lands in a folder that no
# other test and no later run sees.
#
# Either PROGRAM SCRIPT [ARGS]: PROGRAM runs SCRIPT with the working folder as its first
# argument, then ARGS (|-separated); or COMMAND: a |-separated command line in which @WORK@
# stands for the working folder.
set(work ${SCRATCH}/work)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${work})
if(DEFINED COMMAND)
  string(REPLACE "@WORK@" "${work}" command "${COMMAND}")
  string(REPLACE "|" ";" command "${command}")
else()
  string(REPLACE "|" ";" ARGS "${ARGS}")
  set(command ${PROGRAM} ${SCRIPT} ${work} ${ARGS})
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${work} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${command} exited with ${rc}")
endif()
