# SPDX-License-Identifier: MIT
# Helpers for install and uninstall time: is a folder on the dynamic loader's search path, and
# may this run touch the loader's cache?
#
# The loader's folders are what `ldconfig` reads from /etc/ld.so.conf and its includes, plus
# the trusted folders it always scans; Debian's list holds /usr/local/lib and the multiarch
# folders. Asking ldconfig itself (-v prints each folder it scans, -N -X change nothing)
# keeps this in step with the machine's own configuration.

# Sets out_var to TRUE when dir is one of the folders the loader searches without
# LD_LIBRARY_PATH.
function(loader_searches dir out_var)
  set(found FALSE)
  find_program(_ldconfig ldconfig PATHS /sbin /usr/sbin)
  if(_ldconfig)
    execute_process(COMMAND ${_ldconfig} -v -N -X OUTPUT_VARIABLE listing ERROR_QUIET)
    string(REPLACE "\n" ";" lines "${listing}")
    get_filename_component(wanted "${dir}" REALPATH)
    foreach(line IN LISTS lines)
      if(line MATCHES "^(/[^:]*):")
        get_filename_component(scanned "${CMAKE_MATCH_1}" REALPATH)
        if(scanned STREQUAL wanted)
          set(found TRUE)
        endif()
      endif()
    endforeach()
  endif()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Sets out_var to TRUE when this run installs into the live system as root (no DESTDIR
# staging), the only case in which the loader's cache and configuration may be changed.
function(installing_live_as_root out_var)
  set(live FALSE)
  if("$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    if(uid STREQUAL "0")
      set(live TRUE)
    endif()
  endif()
  set(${out_var} ${live} PARENT_SCOPE)
endfunction()

# Rebuilds the loader's cache.
function(refresh_loader_cache)
  find_program(_ldconfig ldconfig PATHS /sbin /usr/sbin)
  if(_ldconfig)
    message(STATUS "Running ldconfig")
    execute_process(COMMAND ${_ldconfig} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(WARNING "ldconfig failed (${rc})")
    endif()
  endif()
endfunction()
