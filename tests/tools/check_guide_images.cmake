# Makes the guide's pictures afresh and holds them to the committed ones,
# byte for byte: a picture that no longer matches what the plug-in does
# fails, and so does a picture made but not committed, or the reverse.
# cmake -DTOOL=... -DRENDER=... -DCOMMITTED=docs/images -DFRESH=<folder> -P check_guide_images.cmake
file(REMOVE_RECURSE ${FRESH})
execute_process(COMMAND ${TOOL} ${RENDER} ${FRESH} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "korvane-guide-images failed (${status})")
endif()
file(GLOB fresh RELATIVE ${FRESH} ${FRESH}/*.svg)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*.svg)
if(NOT fresh STREQUAL committed)
  message(FATAL_ERROR "pictures made: ${fresh}\npictures committed in ${COMMITTED}: ${committed}")
endif()
set(differ "")
foreach(name IN LISTS fresh)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH}/${name} ${COMMITTED}/${name} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${name})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "${differ}: no longer what the plug-in gives (fresh ones in ${FRESH}); "
                      "if the change is meant, run docs/make_images.sh and commit the pictures")
endif()
list(LENGTH fresh count)
message(STATUS "${count} pictures as committed")
