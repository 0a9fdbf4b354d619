# What `make install` / `cmake --install` puts where, and the `uninstall` target.
#
#   PREFIX/lib (CMAKE_INSTALL_LIBDIR)  libbrima.so, libtalvenor.so, liblumarex.so, and the
#                                      platform and process-function libraries that
#                                      LUMAREX and the host link
#   PREFIX/bin                         brima (the command-line front end), the scripted host
#                                      lumar-host and the editor lumar
#   PREFIX/share/man/man1              brima.1, lumar.1
#   PREFIX/share/applications          lumar.desktop (the editor's files: component "lumar")
#
# Every rule is guarded by if(TARGET ...), so the file works whatever parts of the project are
# configured. The REXX libraries keep their plain names (Regina loads module BRIMA as
# libbrima.so) and get no version links. Installed programs and libraries find the platform
# library through a RUNPATH relative to their own folder ($ORIGIN), never through the build
# tree, so an installed tree works wherever it is copied.
#
# The loader: for a prefix whose lib folder is on the loader's search path (Debian's
# /usr/local/lib for the default prefix), a live install as root runs ldconfig afterwards.
# For any other prefix the libraries are found with LD_LIBRARY_PATH=PREFIX/lib, unless the
# install is the system-wide one of `make install` (which sets REXXLIBS_REGISTER_LIBDIR=1):
# that run, live and as root, writes /etc/ld.so.conf.d/rexx-function-libraries.conf naming the
# folder and runs ldconfig. The entry is recorded in install_manifest.txt like every other
# file, so `make uninstall` removes it again. A scratch install (the tests use one) changes
# nothing outside its prefix.
include(GNUInstallDirs)

set(REXXLIBS_LDCONF_ENTRY /etc/ld.so.conf.d/rexx-function-libraries.conf)

# Shared libraries that the interpreter loads or that our programs link.
foreach(lib brima talvenor lumarex platform rexx_process)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
# LUMAREX links the platform library and finds it beside itself.
if(TARGET lumarex)
  set_target_properties(lumarex PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

# Programs. The front end links only static libraries and needs no RUNPATH; the hosts link
# the platform library and find it in the lib folder beside their bin folder.
foreach(program brima_cli lumar-host)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
foreach(program lumar-host lumar)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  endif()
endforeach()
# The editor is a component of its own ("lumar", a package of its own for `make deb`).
if(TARGET lumar)
  install(TARGETS lumar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumar)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/lumar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT lumar)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/lumar.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lumar)
endif()

if(TARGET brima_cli)
  install(FILES ${PROJECT_SOURCE_DIR}/cli/brima.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# After the files: the loader's cache, or the folder's registration (see the top of this file).
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/LoaderPath.cmake\")
  set(libdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
  installing_live_as_root(live)
  loader_searches(\"\${libdir}\" searched)
  if(live AND searched)
    refresh_loader_cache()
  elseif(live AND \"\$ENV{REXXLIBS_REGISTER_LIBDIR}\" STREQUAL \"1\")
    message(STATUS \"Registering \${libdir} in ${REXXLIBS_LDCONF_ENTRY}\")
    file(WRITE \"${REXXLIBS_LDCONF_ENTRY}\" \"# rexx-function-libraries\\n\${libdir}\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${REXXLIBS_LDCONF_ENTRY}\")
    refresh_loader_cache()
  elseif(NOT searched)
    message(STATUS \"\${libdir} is not on the loader's path: run programs with \"
                   \"LD_LIBRARY_PATH=\${libdir}\")
  endif()
")

# `cmake --build <build> --target uninstall`: removes what the last install from this build
# folder wrote. `make uninstall` runs the same script.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt")
