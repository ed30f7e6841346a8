# The product's identity for the files CMake writes itself (the Audio Unit's
# Info.plist, the packages, the Windows README): read from
# core/product_identity.h.in, where it is written once. Each one-line text
# constant kSomeName there becomes KORVANE_PRODUCT_SOME_NAME here
# (kAuSubtype: KORVANE_PRODUCT_AU_SUBTYPE). The numbers are the project's
# version; the Audio Unit's packed form is KORVANE_PRODUCT_AU_VERSION.
set(korvane_identity_source ${PROJECT_SOURCE_DIR}/core/product_identity.h.in)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${korvane_identity_source})
set(korvane_identity_line "^inline constexpr char k([A-Za-z0-9]+)\\[\\] = \"([^\"]*)\";$")
file(STRINGS ${korvane_identity_source} korvane_identity_lines REGEX "${korvane_identity_line}")
foreach(line IN LISTS korvane_identity_lines)
  string(REGEX REPLACE "${korvane_identity_line}" "\\1" name "${line}")
  string(REGEX REPLACE "${korvane_identity_line}" "\\2" value "${line}")
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${name}")
  string(TOUPPER "${name}" name)
  if(NOT value MATCHES "^@.*@$")  # the version text, which is the project's
    set(KORVANE_PRODUCT_${name} "${value}")
  endif()
endforeach()
foreach(name NAME VENDOR CONTACT_ADDRESS AU_TYPE AU_SUBTYPE AU_MANUFACTURER AU_NAME AU_BUNDLE_ID VST3_BUNDLE_ID
             CLAP_BUNDLE_ID)
  if(NOT DEFINED KORVANE_PRODUCT_${name})
    message(FATAL_ERROR "product identity: no one-line text for KORVANE_PRODUCT_${name} in ${korvane_identity_source}")
  endif()
endforeach()
# As audioUnitVersion() packs it.
math(EXPR KORVANE_PRODUCT_AU_VERSION
     "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}")
