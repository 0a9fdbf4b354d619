# SPDX-License-Identifier: MIT
# add_rexx_test(NAME name SCRIPT file.rexx [ARGS ...] [DEPENDS targets...])
#
# Runs a REXX program under the real interpreter, in a scratch directory of its own, with the
# build's lib/ on the loader's path so that RxFuncAdd finds our libraries. The program gets
# the scratch directory as its working directory and as its first argument, followed by ARGS.
# It prints what it checked and exits non-zero when a check failed. (cmake/RunInScratch.cmake
# says how the folder is made fresh for every run.) The small routines that
# the test programs share (readfile, writefile, existsize, crc32, crctext) are external REXX
# routines in tests/rexx-lib, found through REGINA_MACROS (the interpreter looks a routine
# up by its upper-case name, hence the file names).
#
# Under a sanitizer build the interpreter itself is not instrumented, so the sanitizer's
# runtime is preloaded into it (gcc's shared runtime, or clang's, which clang does not link
# into shared libraries). Leaks that the interpreter's own library allocated are suppressed
# by tests/sanitizer/lsan.supp. A suppression matches any frame of an allocation's stack,
# and all our code runs below the interpreter's frames, so allocation stacks are cut to the
# allocating function itself (malloc_context_size=2: the allocator and its caller): a leak is
# then suppressed only when the interpreter allocated it, never when we did.
# This is the one place that knows it; tests that run the interpreter some other way take it
# from here:
# - REXX_TEST_RUNTIME: the runtime's path; REXX_TEST_PRELOAD: the "LD_PRELOAD=..." entry;
# - REXX_TEST_SANITIZER_OPTIONS: the runtime's options for interpreter runs (also what an
#   instrumented program of ours that hosts the interpreter needs);
# - rexx_test_env_arguments(<var> <flag>): "<flag> <entry>" for the preload and each option,
#   for a driver that passes them on to the interpreter runs it makes.
# All are empty in a normal build.
set(REXX_TEST_RUNTIME "")
set(REXX_TEST_PRELOAD "")
set(REXX_TEST_SANITIZER_OPTIONS "")
if(SANITIZE MATCHES "address|thread")
  if(SANITIZE MATCHES "address")
    set(_kind asan)
  else()
    set(_kind tsan)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_runtime libclang_rt.${_kind}-${CMAKE_SYSTEM_PROCESSOR}.so)
  else()
    set(_runtime lib${_kind}.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_runtime}
                  OUTPUT_VARIABLE _runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_runtime_path}" OR NOT EXISTS "${_runtime_path}")
    message(FATAL_ERROR "SANITIZE=${SANITIZE}: ${_runtime} not found for ${CMAKE_CXX_COMPILER}")
  endif()
  set(REXX_TEST_RUNTIME "${_runtime_path}")
  set(REXX_TEST_PRELOAD "LD_PRELOAD=${_runtime_path}")
  if(_kind STREQUAL "asan")
    set(REXX_TEST_SANITIZER_OPTIONS "ASAN_OPTIONS=malloc_context_size=2"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
  endif()
endif()

function(rexx_test_env_arguments var flag)
  set(arguments "")
  foreach(entry IN LISTS REXX_TEST_PRELOAD REXX_TEST_SANITIZER_OPTIONS)
    list(APPEND arguments ${flag} "${entry}")
  endforeach()
  set(${var} "${arguments}" PARENT_SCOPE)
endfunction()

function(add_rexx_test)
  cmake_parse_arguments(RT "" "NAME;SCRIPT" "ARGS;LABELS" ${ARGN})
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch/${RT_NAME})
  string(REPLACE ";" "|" args "${RT_ARGS}")
  add_test(NAME ${RT_NAME}
           COMMAND ${CMAKE_COMMAND} -E env
                   "LD_LIBRARY_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
                   "REGINA_ADDON_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
                   "REGINA_MACROS=${PROJECT_SOURCE_DIR}/tests/rexx-lib"
                   ${REXX_TEST_PRELOAD} ${REXX_TEST_SANITIZER_OPTIONS}
                   ${CMAKE_COMMAND} -DSCRATCH=${scratch}
                   "-DPROGRAM=${REGINA_PROGRAM}"
                   "-DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/${RT_SCRIPT}"
                   "-DARGS=${args}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/RunInScratch.cmake)
  set_tests_properties(${RT_NAME} PROPERTIES LABELS "rexx;${RT_LABELS}")
endfunction()
