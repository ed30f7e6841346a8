# What every plug-in library repeats: its file name, the folder it is built
# into (inside a bundle's Contents/<arch> where the format asks for one), a
# loader that sees only its entry names, and its install rule.
#
# korvane_plugin_module(<target>
#   OUTPUT_NAME <name> [SUFFIX <suffix>]
#   EXPORTS <name>...
#   [OUTPUT_DIRECTORY <dir>] [BUNDLE_ARCH_FOLDER]
#   [MACOS_BUNDLE <extension> BUNDLE_ID <identifier>]
#   [COMPONENT <component> DESTINATION <dir>])
#
# The target is a MODULE or SHARED library made by the caller. EXPORTS are
# its entry names; on Windows `alias=name` exports `name` under a second name
# as well. BUNDLE_ARCH_FOLDER puts the library in Contents/<arch> below
# OUTPUT_DIRECTORY and below DESTINATION (korvane_bundle_arch). Without
# COMPONENT nothing is installed. MACOS_BUNDLE makes the library a macOS
# bundle (<name>.<extension>/Contents/MacOS/<name>) with a plain plug-in
# Info.plist (cmake/plugin_bundle_Info.plist.in) naming BUNDLE_ID; it is
# ignored elsewhere.
#
# Symbols are hidden unless a source marks them for export; the export list
# is generated from EXPORTS. On Windows everything is linked statically, so
# the library imports only Windows' own KERNEL32 and msvcrt. Elsewhere nothing
# may stay undefined. A macOS bundle (BUNDLE set on the target before the
# call) is signed ad hoc after each build.
function(korvane_plugin_module target)
  cmake_parse_arguments(arg "BUNDLE_ARCH_FOLDER"
                        "OUTPUT_NAME;SUFFIX;OUTPUT_DIRECTORY;MACOS_BUNDLE;BUNDLE_ID;COMPONENT;DESTINATION" "EXPORTS" ${ARGN})
  if(NOT arg_OUTPUT_NAME OR NOT arg_EXPORTS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "korvane_plugin_module(${target}): OUTPUT_NAME and EXPORTS are needed "
                        "(unknown arguments: '${arg_UNPARSED_ARGUMENTS}')")
  endif()
  if(arg_COMPONENT AND NOT arg_DESTINATION OR arg_DESTINATION AND NOT arg_COMPONENT)
    message(FATAL_ERROR "korvane_plugin_module(${target}): COMPONENT and DESTINATION go together")
  endif()

  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${arg_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(DEFINED arg_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX "${arg_SUFFIX}")
  endif()
  if(APPLE AND arg_MACOS_BUNDLE)
    if(NOT arg_BUNDLE_ID)
      message(FATAL_ERROR "korvane_plugin_module(${target}): MACOS_BUNDLE needs a BUNDLE_ID")
    endif()
    set(korvane_bundle_executable ${arg_OUTPUT_NAME})
    set(korvane_bundle_id ${arg_BUNDLE_ID})
    set(plist ${CMAKE_CURRENT_BINARY_DIR}/${target}_Info.plist)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/plugin_bundle_Info.plist.in ${plist} @ONLY)
    set_target_properties(${target} PROPERTIES
      BUNDLE TRUE BUNDLE_EXTENSION ${arg_MACOS_BUNDLE} MACOSX_BUNDLE_INFO_PLIST ${plist})
  endif()

  set(arch_folder "")
  if(arg_BUNDLE_ARCH_FOLDER)
    korvane_bundle_arch(arch)
    set(arch_folder /Contents/${arch})
  endif()
  if(arg_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY}${arch_folder}
      RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY}${arch_folder})
  endif()

  # The export list, rewritten only when the names change.
  set(names "")
  foreach(name IN LISTS arg_EXPORTS)
    string(REGEX REPLACE "=.*" "" exported ${name})
    list(APPEND names ${exported})
  endforeach()
  if(WIN32)
    list(JOIN arg_EXPORTS "\n    " lines)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "EXPORTS\n    ${lines}\n")
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ ${list_file})
  elseif(APPLE)
    list(TRANSFORM names PREPEND _)
    list(JOIN names "\n" lines)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.exp)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}\n")
    target_link_options(${target} PRIVATE -Wl,-exported_symbols_list,${list_file})
  else()
    list(JOIN names "; " lines)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "{\n  global: ${lines};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${list_file})
    if(NOT KORVANE_SANITIZE)
      # clang leaves a sanitizer runtime's symbols to the host executable.
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list_file})

  # A macOS bundle (the caller set BUNDLE) is signed ad hoc once built:
  # Apple Silicon loads only signed code, and this signature is enough.
  get_target_property(is_bundle ${target} BUNDLE)
  if(APPLE AND is_bundle)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND codesign --force --sign - --timestamp=none $<TARGET_BUNDLE_DIR:${target}>
      VERBATIM)
  endif()

  if(arg_COMPONENT)
    install(TARGETS ${target}
      LIBRARY DESTINATION ${arg_DESTINATION}${arch_folder} COMPONENT ${arg_COMPONENT}
      RUNTIME DESTINATION ${arg_DESTINATION}${arch_folder} COMPONENT ${arg_COMPONENT})
  endif()
endfunction()

# The folder a bundle's Contents holds this build's library in, as VST3 hosts
# look for it: x86_64-linux, i386-linux, aarch64-linux, x86_64-win or x86-win.
function(korvane_bundle_arch variable)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(${variable} x86_64-win PARENT_SCOPE)
    else()
      set(${variable} x86-win PARENT_SCOPE)
    endif()
  elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(${variable} aarch64-linux PARENT_SCOPE)
  elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(${variable} x86_64-linux PARENT_SCOPE)
  else()
    set(${variable} i386-linux PARENT_SCOPE)
  endif()
endfunction()
