# SPDX-License-Identifier: MIT
# What `make install` / `cmake --install` puts where, and the `uninstall` target.
#
#   REXX_MODULE_DIR                    libbrima.so, libtalvenor.so, liblumarex.so: the
#                                      modules the interpreter loads by name
#   REXX_PRIVATE_LIBDIR                the platform library and librexxprocess.so, which
#                                      LUMAREX and the hosts link
#   PREFIX/bin                         brima (the command-line front end), unbrima and
#                                      brimacat (links to it), the scripted host lumar-host
#                                      and the editor lumar
#   PREFIX/share/man/man1              brima.1, unbrima.1, brimacat.1, lumar-host.1, lumar.1
#   PREFIX/share/applications          lumar.desktop (the editor's files: component "lumar")
#   PREFIX/share/lumar/language-specs  rexx.lang, the editor's REXX highlighting (component "lumar")
#
# Two layouts (REXX_LAYOUT, set in cmake/InstallLayout.cmake before any folder's rules):
#   plain   (any prefix but /usr) both folders are PREFIX/lib, where the loader finds the
#           modules when it searches that folder.
#   debian  (prefix /usr) the modules go where Debian's Regina keeps its own extensions,
#           LIBDIR/regina-rexx/<Regina's version>/ (its libregutil.so lives there). Regina
#           3.6 looks for a module named in RxFuncAdd first in $REGINA_ADDON_DIR, then in
#           that folder, as lib<name>.so with the name spelled exactly as the program wrote
#           it, and only then asks the loader (lib<name>.so, then lower and upper case). So
#           each module is installed there under its lower-case name with a link for the
#           upper-case one (libBRIMA.so -> libbrima.so). The libraries they share go to the
#           private folder LIBDIR/brima/, not onto the loader's path.
#
# Every rule is guarded by if(TARGET ...), so the file works whatever parts of the project are
# configured. The REXX libraries keep their plain names (Regina loads module BRIMA as
# libbrima.so) and get no version links. Installed programs and libraries find the platform
# library through a RUNPATH relative to their own folder ($ORIGIN), never through the build
# tree, so an installed tree works wherever it is copied.
#
# The loader: nothing outside PREFIX is ever written. For a prefix whose lib folder the loader
# searches (Debian's /usr/local/lib for the default prefix), a live install as root runs
# ldconfig afterwards. For any other prefix the plain layout prints how to let the
# interpreter find the libraries (LD_LIBRARY_PATH, or the line to add to the loader's
# configuration); the programs find what they link by their RUNPATH.
#
# The folders: before the first file is written, the install notes which of the folders it
# writes into (and their parents up to PREFIX itself) do not exist yet, in install_folders.txt
# beside the install manifest (install_folders_<component>.txt for a component install), so
# that `make uninstall` removes exactly those again when they are left empty.
include(GNUInstallDirs)

# The folders below the prefix that the install writes into, each with its parents: those of
# the rules below, and those of the engine library's rules (brima/library), read from there.
set(install_destinations ${REXX_MODULE_DIR} ${REXX_PRIVATE_LIBDIR} ${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET brimaengine)
  get_directory_property(engine_cmake_dir DIRECTORY ${PROJECT_SOURCE_DIR}/brima/library
                         DEFINITION cmake_dir)
  list(APPEND install_destinations ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_LIBDIR}/pkgconfig
       ${engine_cmake_dir})
endif()
if(TARGET lumar)
  list(APPEND install_destinations ${CMAKE_INSTALL_DATADIR}/applications
       ${CMAKE_INSTALL_DATADIR}/lumar/language-specs)
endif()
set(REXXLIBS_INSTALL_FOLDERS "")
foreach(dir ${install_destinations})
  while(NOT dir STREQUAL "" AND NOT dir STREQUAL "." AND NOT IS_ABSOLUTE "${dir}")
    list(APPEND REXXLIBS_INSTALL_FOLDERS "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES REXXLIBS_INSTALL_FOLDERS)
# The step itself runs first of all install steps (the top-level CMakeLists.txt installs the
# script written here before any folder adds its rules), so it sees the prefix as it was.
file(WRITE ${CMAKE_BINARY_DIR}/install_folders.cmake "
  set(record \"${CMAKE_BINARY_DIR}/install_folders.txt\")
  if(CMAKE_INSTALL_COMPONENT)
    set(record \"${CMAKE_BINARY_DIR}/install_folders_\${CMAKE_INSTALL_COMPONENT}.txt\")
  endif()
  # A repeated install keeps what an earlier one created (uninstall removes the record).
  set(created \"\")
  if(EXISTS \"\${record}\")
    file(STRINGS \"\${record}\" created)
  endif()
  foreach(dir . ${REXXLIBS_INSTALL_FOLDERS})
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${dir}\")
    if(dir STREQUAL \".\")
      set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    endif()
    if(NOT EXISTS \"\${path}\")
      list(APPEND created \"\${path}\")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES created)
  list(JOIN created \"\\n\" lines)
  file(WRITE \"\${record}\" \"\${lines}\\n\")
")

# The modules the interpreter loads, and the shared libraries they and the hosts link.
foreach(lib brima talvenor lumarex)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${REXX_MODULE_DIR})
    if(REXX_LAYOUT STREQUAL "debian")
      # Regina's own folder is searched only for the name as the program spells it.
      string(TOUPPER ${lib} module)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/module_links)
      file(CREATE_LINK lib${lib}.so ${CMAKE_BINARY_DIR}/module_links/lib${module}.so SYMBOLIC)
      install(FILES ${CMAKE_BINARY_DIR}/module_links/lib${module}.so
              DESTINATION ${REXX_MODULE_DIR})
    endif()
  endif()
endforeach()
foreach(lib platform rexx_process)
  if(TARGET ${lib})
    install(TARGETS ${lib} LIBRARY DESTINATION ${REXX_PRIVATE_LIBDIR})
  endif()
endforeach()
# LUMAREX links the platform library and finds it in the private folder.
file(RELATIVE_PATH module_to_private ${CMAKE_INSTALL_PREFIX}/${REXX_MODULE_DIR}
     ${CMAKE_INSTALL_PREFIX}/${REXX_PRIVATE_LIBDIR})
if(TARGET lumarex)
  if(module_to_private STREQUAL "")
    set_target_properties(lumarex PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(lumarex PROPERTIES INSTALL_RPATH "$ORIGIN/${module_to_private}")
  endif()
endif()

# Programs. The front end links only static libraries and needs no RUNPATH; the hosts link
# the platform library and find it in the private folder from their bin folder.
foreach(program brima_cli lumar-host)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
file(RELATIVE_PATH bin_to_private ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${REXX_PRIVATE_LIBDIR})
foreach(program lumar-host lumar)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_private}")
  endif()
endforeach()
# The editor is a component of its own ("lumar").
if(TARGET lumar)
  install(TARGETS lumar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumar)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/lumar.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT lumar)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/lumar.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lumar)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/language-specs/rexx.lang
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lumar/language-specs COMPONENT lumar)
endif()

if(TARGET brima_cli)
  # The build's unbrima and brimacat are symbolic links to brima and are installed as such.
  install(FILES $<TARGET_FILE_DIR:brima_cli>/unbrima $<TARGET_FILE_DIR:brima_cli>/brimacat
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/cli/brima.1 ${PROJECT_SOURCE_DIR}/cli/unbrima.1
          ${PROJECT_SOURCE_DIR}/cli/brimacat.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET lumar-host)
  install(FILES ${PROJECT_SOURCE_DIR}/host/scripted/lumar-host.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# After the files: the loader's cache, or how to reach a folder it does not search (in the
# debian layout the interpreter finds the modules in its own folder, and nothing is printed).
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/LoaderPath.cmake\")
  set(libdir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\")
  installing_live_as_root(live)
  loader_searches(\"\${libdir}\" searched)
  if(live AND searched)
    refresh_loader_cache()
  elseif(NOT searched AND \"${REXX_LAYOUT}\" STREQUAL \"plain\")
    message(STATUS \"\${libdir} is not on the loader's path. For regina to find the \"
                   \"libraries, run REXX programs with LD_LIBRARY_PATH=\${libdir}, or add \"
                   \"the folder to the loader's configuration (as root):\\n\"
                   \"  echo \${libdir} > /etc/ld.so.conf.d/rexx-function-libraries.conf && ldconfig\")
  endif()
")

# `cmake --build <build> --target uninstall`: removes what the last install from this build
# folder wrote. `make uninstall` runs the same script.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt")
