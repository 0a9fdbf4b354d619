# Runs PROGRAM SCRIPT SCRATCH ARGS... inside a fresh SCRATCH directory; fails on a non-zero exit.
string(REPLACE "|" ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${PROGRAM} ${SCRIPT} ${SCRATCH} ${ARGS}
                WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} exited with ${rc}")
endif()
