# A plug-in library shows its host's loader only its entry names. On Windows
# a .def file lists them, and everything is linked statically, so the library
# imports only Windows' own KERNEL32 and msvcrt. Elsewhere a version script
# lists them, and nothing may stay undefined.
function(korvane_plugin_exports target)
  cmake_parse_arguments(arg "" "DEF;VERSION_SCRIPT" "" ${ARGN})
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ ${arg_DEF})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_DEF})
  else()
    target_link_options(${target} PRIVATE -Wl,--version-script=${arg_VERSION_SCRIPT})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_VERSION_SCRIPT})
    if(NOT KORVANE_SANITIZE)
      # clang leaves a sanitizer runtime's symbols to the host executable.
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()
