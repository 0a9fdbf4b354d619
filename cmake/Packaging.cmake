# `make deb`: Debian packages of the project, made by CPack from the install rules.
#
#   brima      the REXX libraries (BRIMA, TALVENOR, LUMAREX and the platform library they use),
#              the `brima` command, lumar-host, libbrimaengine.so.1 and the man pages: the
#              install rules without a component, and the component "brima"
#   brima-dev  brimaengine.h, the libbrimaengine.so link, pkg-config and CMake files
#              (component "dev")
#   lumar      the windowed editor (component "lumar"), when it is part of the build
#
# Installed under /usr, where the interpreter and the loader find the libraries without
# LD_LIBRARY_PATH. The runtime dependencies (Regina's library, the C++ runtime, GTK) are read
# off the binaries by dpkg-shlibdeps; the interpreter itself, which loads the REXX libraries
# but is not linked by them, is named by hand. Packages run ldconfig through dpkg's trigger.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brima)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BRIMA developers")
set(CPACK_PACKAGE_CONTACT "BRIMA developers <brima-dev@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "REXX function libraries for compression, uuencode and editor menus")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR, so install-time steps know they are not touching the live system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)

set(CPACK_COMPONENT_UNSPECIFIED_GROUP brima)
set(CPACK_COMPONENT_BRIMA_GROUP brima)
set(CPACK_COMPONENT_DEV_GROUP brima-dev)
set(CPACK_COMPONENT_LUMAR_GROUP lumar)
set(CPACK_DEBIAN_BRIMA_DESCRIPTION
    "REXX function libraries BRIMA, TALVENOR and LUMAREX, the brima command and libbrimaengine
 BRIMA compresses files in a stream format of its own with an optional CRC-32 header,
 TALVENOR writes and reads uuencoded text, LUMAREX adds REXX macros to an editor's menus.")
set(CPACK_DEBIAN_BRIMA-DEV_DESCRIPTION
    "Development files for libbrimaengine
 The C header, pkg-config file and CMake package of the BRIMA compression engine.")
set(CPACK_DEBIAN_LUMAR_DESCRIPTION
    "lumar, a small text editor whose menus REXX macros extend through LUMAREX")

set(CPACK_DEBIAN_BRIMA_PACKAGE_NAME brima)
set(CPACK_DEBIAN_BRIMA-DEV_PACKAGE_NAME brima-dev)
set(CPACK_DEBIAN_LUMAR_PACKAGE_NAME lumar)
set(CPACK_DEBIAN_BRIMA_PACKAGE_DEPENDS "regina-rexx")
set(CPACK_DEBIAN_BRIMA-DEV_PACKAGE_DEPENDS "brima (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LUMAR_PACKAGE_DEPENDS "brima (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_BRIMA-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LUMAR_PACKAGE_SECTION editors)
# Our own libraries are found beside the binaries that use them, inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/brima-${PROJECT_VERSION}-Linux/brima/usr/${CMAKE_INSTALL_LIBDIR})

# ldconfig after installing and removing the runtime package, as dpkg's triggers do it.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_BRIMA_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/triggers)

get_cmake_property(_components COMPONENTS)
set(CPACK_COMPONENTS_ALL ${_components})
include(CPack)
