# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=<build>/install_manifest.txt -P cmake/Uninstall.cmake
#
# Removes exactly the files an install wrote, as listed in its manifest (one absolute path a
# line; a DESTDIR install lists its staged paths), and nothing else. Then the folders that
# install created (listed in install_folders*.txt beside the manifest, see Install.cmake) are
# removed when they are left empty, deepest first; a folder that existed before, or that holds
# anything else, stays. A file that is already gone is reported and skipped. When a live
# uninstall as root removed a library from a folder on the loader's path, or a loader
# configuration entry that an older install wrote, the loader's cache is rebuilt.
include(${CMAKE_CURRENT_LIST_DIR}/LoaderPath.cmake)

if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No install manifest at '${MANIFEST}': nothing was installed from "
                      "this build folder")
endif()

file(STRINGS "${MANIFEST}" files)
set(touches_loader FALSE)
foreach(file IN LISTS files)
  if(file STREQUAL "")
    continue()
  endif()
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(FATAL_ERROR "Could not remove ${file}")
    endif()
    get_filename_component(dir "${file}" DIRECTORY)
    if(file MATCHES "^/etc/ld\\.so\\.conf\\.d/")
      set(touches_loader TRUE)
    elseif(file MATCHES "\\.so$")
      loader_searches("${dir}" searched)
      if(searched)
        set(touches_loader TRUE)
      endif()
    endif()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()

# The folders install created, deepest first, each removed only when empty.
string(REPLACE "install_manifest" "install_folders" folders_record "${MANIFEST}")
if(EXISTS "${folders_record}")
  file(STRINGS "${folders_record}" created)
  list(SORT created)
  list(REVERSE created)
  foreach(dir IN LISTS created)
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
      file(GLOB entries LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
      if(entries STREQUAL "")
        message(STATUS "Removing the empty folder ${dir}")
        file(REMOVE_RECURSE "${dir}")
      endif()
    endif()
  endforeach()
  file(REMOVE "${folders_record}")
endif()

installing_live_as_root(live)
if(live AND touches_loader)
  refresh_loader_cache()
endif()
