# SPDX-License-Identifier: MIT
# The install layout (REXX_LAYOUT), decided before any folder adds its rules and tests:
# REXX_MODULE_DIR for the REXX modules and REXX_PRIVATE_LIBDIR for the libraries they share,
# both relative to the prefix. cmake/Install.cmake says what each layout is for.
include(GNUInstallDirs)

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(default_layout debian)
else()
  set(default_layout plain)
endif()
set(REXX_LAYOUT ${default_layout} CACHE STRING
    "Where the REXX modules go: plain (PREFIX/lib) or debian (Regina's own folder)")
set_property(CACHE REXX_LAYOUT PROPERTY STRINGS plain debian)
if(REXX_LAYOUT STREQUAL "debian")
  # Regina's folder is named after its version (regina-config prints it).
  find_program(REGINA_CONFIG regina-config)
  if(REGINA_CONFIG)
    execute_process(COMMAND ${REGINA_CONFIG} --version OUTPUT_VARIABLE regina_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT regina_version MATCHES "^[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "REXX_LAYOUT=debian needs regina-config --version (libregina3-dev)")
  endif()
  set(REXX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/regina-rexx/${regina_version})
  set(REXX_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/brima)
elseif(REXX_LAYOUT STREQUAL "plain")
  set(REXX_MODULE_DIR ${CMAKE_INSTALL_LIBDIR})
  set(REXX_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  message(FATAL_ERROR "REXX_LAYOUT is plain or debian, not '${REXX_LAYOUT}'")
endif()
