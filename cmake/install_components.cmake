# Install components: every deliverable is a `cmake --install --component`
# of its own, and each of its folders has a cache variable (relative to the
# prefix, or absolute). The packages (packaging/) hold every component a
# build declares here, so a new deliverable needs only its own install rule.

# Declares `component` and the cache variable `variable` for one of its
# folders, `default` unless the user set it.
function(korvane_install_dir component variable default what)
  set(${variable} "${default}" CACHE STRING
      "Where cmake --install puts ${what}: relative to the prefix, or absolute")
  get_property(components GLOBAL PROPERTY KORVANE_INSTALL_COMPONENTS)
  if(NOT component IN_LIST components)
    set_property(GLOBAL APPEND PROPERTY KORVANE_INSTALL_COMPONENTS ${component})
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVANE_INSTALL_DIR_VARIABLES ${variable})
endfunction()
