# Debian packages, one per install component:
#   cmake --build build --target package
#     libaprotocol1     runtime: the versioned shared library
#     libaprotocol-dev  dev:     header, unversioned link, pkg-config file, CMake package
#     aprotocol-tools   tools:   the aprotocol program, its man pages and completions
# Each is NAME_VERSION_ARCH.deb in the build directory. What they need of
# other packages comes from their binaries (dpkg-shlibdeps); among the three,
# the dev package and the tools need the library of their own version.
set(APROTOCOL_PACKAGE_CONTACT "aprotocol maintainers <maintainers@aprotocol.invalid>"
    CACHE STRING "The Maintainer of the Debian packages")

get_target_property(_soversion aprotocol SOVERSION)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aprotocol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${APROTOCOL_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET aprotocol-tool)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool needs libaprotocol.so.1, which no installed package has yet:
# dpkg-shlibdeps finds it in the build tree and leaves it to the dependency
# on libaprotocol1 below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libaprotocol${_soversion})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# dpkg runs ldconfig once, after every package of a run is unpacked, through
# this trigger; the ldconfig calls CPack writes into postinst and postrm are
# taken out again by cmake/DebFinish.cmake. The control file is 0644, as
# dpkg wants it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A shlibs file, so that packages built against this one depend on it by
# dpkg-shlibdeps in turn: this version or a later one of the same soname.
# (Only the library has a soname, so only its package gets one.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "head-unit side of the navigation link message protocol - library
The head unit's side of the link between a car head unit and a navigation
application: it turns the head unit's calls into outbound message texts and
inbound texts into typed values handed to the callbacks the head unit
registered. It moves no bytes; the host process carries the texts.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libaprotocol-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "head-unit side of the navigation link message protocol - development files
The header AProtocol.h, the link to the library, a pkg-config file
(pkg-config --libs aprotocol) and a CMake package (find_package(aprotocol),
target aprotocol::aprotocol).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME aprotocol-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
# aprotocol report inlines dygraphs from where libjs-dygraphs installs it;
# every other command runs without it.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS libjs-dygraphs)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "head-unit side of the navigation link message protocol - tools
The aprotocol program decodes captured messages, builds any outbound
message, lists the catalogue, simulates the navigation application on a
socket and acts as a reference host; with its man pages and bash and zsh
completion.")

# Every package carries the licence and the history, where Debian looks for
# them: usr/share/doc/PACKAGE/copyright (machine-readable, cmake/debian/
# copyright) and the changelog in Debian's format, compressed as dpkg-dev
# compresses it (gzip -9n: no name or time inside, the same bytes from the
# same source). The packages' version has no Debian revision: they are
# native packages, whose changelog is changelog.gz (changelog.Debian.gz is
# for a package of someone else's sources).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
execute_process(COMMAND ${GZIP_PROGRAM} -9nc INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
                OUTPUT_FILE ${_changelog} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "gzip could not compress cmake/debian/changelog")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
foreach(_component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${_component} _c)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${_changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${_c}_PACKAGE_NAME} COMPONENT ${_component})
endforeach()

# A cross build's packages are of the target's Debian architecture, and
# dpkg-shlibdeps must read the target's libraries (their packages' symbols
# files, the target's objdump): it takes the architecture from DEB_HOST_ARCH,
# set for the cpack run by the project config file.
if(CMAKE_CROSSCOMPILING)
  find_program(DPKG_ARCHITECTURE dpkg-architecture)
  if(NOT DPKG_ARCHITECTURE OR NOT CMAKE_LIBRARY_ARCHITECTURE)
    message(FATAL_ERROR "a cross build's packages need dpkg-architecture (dpkg-dev) and a multiarch target")
  endif()
  execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE APROTOCOL_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR APROTOCOL_DEB_ARCH STREQUAL "")
    message(FATAL_ERROR "dpkg-architecture knows no Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${APROTOCOL_DEB_ARCH})
  file(WRITE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake "set(ENV{DEB_HOST_ARCH} ${APROTOCOL_DEB_ARCH})\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
endif()

set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebFinish.cmake)

include(CPack)
