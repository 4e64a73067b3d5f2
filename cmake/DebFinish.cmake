# Run by CPack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS),
# for what CPack cannot be told to write. Each package is unpacked, mended
# and packed again:
#  - CPack writes no Multi-Arch field: the library and the development files
#    (all in the multiarch directory, or the same bytes on every
#    architecture: the headers) are "same", so the amd64 and armhf ones
#    install side by side; the tool is "foreign", as a program that any
#    architecture's packages may use;
#  - CPack gives a package with a library in usr/lib a postinst and a postrm
#    that only call ldconfig; the library's package has the ldconfig trigger
#    instead (cmake/debian/triggers), so those scripts go.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  if(name MATCHES "^libaprotocol")
    set(multiarch same)
  elseif(name MATCHES "^aprotocol-tools_")
    set(multiarch foreign)
  else()
    continue()
  endif()
  set(dir "${deb}.d")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND ${DPKG_DEB} -R "${deb}" "${dir}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  file(READ "${dir}/DEBIAN/control" control)
  if(NOT control MATCHES "\nMulti-Arch:")
    # One paragraph: the field goes before the blank line CPack ends it with.
    string(STRIP "${control}" control)
    file(WRITE "${dir}/DEBIAN/control" "${control}\nMulti-Arch: ${multiarch}\n")
  endif()
  if(EXISTS "${dir}/DEBIAN/triggers")
    foreach(script postinst postrm)
      if(EXISTS "${dir}/DEBIAN/${script}")
        file(READ "${dir}/DEBIAN/${script}" body)
        # What is left once the shell line, set -e, the if on the action and
        # ldconfig are taken away: nothing, in CPack's script.
        string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n|ldconfig\n|fi\n|[ \t\n]" "" rest "${body}")
        if(rest STREQUAL "")
          file(REMOVE "${dir}/DEBIAN/${script}")
        endif()
      endif()
    endforeach()
  endif()
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -b "${dir}" "${deb}" OUTPUT_QUIET RESULT_VARIABLE rc)
  file(REMOVE_RECURSE "${dir}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not pack ${deb} again")
  endif()
endforeach()
