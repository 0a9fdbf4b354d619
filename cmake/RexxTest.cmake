# add_rexx_test(NAME name SCRIPT file.rexx [ARGS ...] [DEPENDS targets...])
#
# Runs a REXX program under the real interpreter, in a scratch directory of its own, with the
# build's lib/ on the loader's path so that RxFuncAdd finds our libraries. The program gets
# the scratch directory as its working directory and as its first argument, followed by ARGS.
# It prints what it checked and exits non-zero when a check failed. The small routines that
# the test programs share (readfile, writefile, existsize, crc32, crctext) are external REXX
# routines in tests/rexx-lib, found through REGINA_MACROS (the interpreter looks a routine
# up by its upper-case name, hence the file names).
#
# Under a sanitizer build the interpreter itself is not instrumented, so the sanitizer's
# runtime is preloaded into it.
set(REXX_TEST_PRELOAD "")
if(SANITIZE MATCHES "address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _asan OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(REXX_TEST_PRELOAD "LD_PRELOAD=${_asan}")
elseif(SANITIZE MATCHES "thread")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libtsan.so
                  OUTPUT_VARIABLE _tsan OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(REXX_TEST_PRELOAD "LD_PRELOAD=${_tsan}")
endif()

function(add_rexx_test)
  cmake_parse_arguments(RT "" "NAME;SCRIPT" "ARGS;LABELS" ${ARGN})
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch/${RT_NAME})
  string(REPLACE ";" "|" args "${RT_ARGS}")
  add_test(NAME ${RT_NAME}
           COMMAND ${CMAKE_COMMAND} -E env
                   "LD_LIBRARY_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
                   "REGINA_MACROS=${PROJECT_SOURCE_DIR}/tests/rexx-lib"
                   ${REXX_TEST_PRELOAD}
                   ${CMAKE_COMMAND} -DSCRATCH=${scratch}
                   "-DPROGRAM=${REGINA_PROGRAM}"
                   "-DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/${RT_SCRIPT}"
                   "-DARGS=${args}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunInScratch.cmake)
  set_tests_properties(${RT_NAME} PROPERTIES LABELS "rexx;${RT_LABELS}")
endfunction()
