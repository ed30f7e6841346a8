# Run by cpack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# sets the Depends field from dpkg-shlibdeps over every dynamically linked ELF
# file staged. CPack's own reading of them (CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
# would also add a postinst and a postrm calling ldconfig, since Korvane.so
# lies in a folder under /usr/lib; the package installs no library on the
# linker's path and needs no maintainer script.
find_program(KORVANE_FILE_EXE file)
find_program(KORVANE_SHLIBDEPS_EXE dpkg-shlibdeps)
if(NOT KORVANE_FILE_EXE OR NOT KORVANE_SHLIBDEPS_EXE)
  message(FATAL_ERROR "The Debian package needs file and dpkg-shlibdeps to read its dependencies")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(binaries "")
foreach(path IN LISTS staged)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${KORVANE_FILE_EXE} -b "${path}"
    OUTPUT_VARIABLE kind RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "file ${path} failed")
  endif()
  if(kind MATCHES "ELF.*dynamically linked")
    list(APPEND binaries "${path}")
  endif()
endforeach()
if(NOT binaries)
  message(FATAL_ERROR "The Debian package holds no binaries to read dependencies from")
endif()

# dpkg-shlibdeps wants a debian/control in its working folder: an empty one,
# outside the staged files.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${KORVANE_SHLIBDEPS_EXE} --ignore-missing-info -O ${binaries}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE depends ERROR_VARIABLE errors RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
