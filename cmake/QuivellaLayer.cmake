# One static library per layer folder, whose headers only the targets that link it can reach.
#
# Every layer's headers are included by their folder ("platform/cp936.h"). A layer's include
# root is a directory of the build tree that holds one link to its folder and nothing else, so
# "search/x.h" is found only by a target that links quivella_search, directly or through a
# layer above it. A file that includes a header of a layer its target does not link (a layer
# above its own, or a skipped one that is not linked) fails to compile.

# Makes the static library quivella_<folder> from the folder's sources given after it.
function(quivella_layer folder)
  set(root "${PROJECT_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  add_library(quivella_${folder} STATIC ${ARGN})
  target_include_directories(quivella_${folder} PUBLIC "${root}")
  target_link_libraries(quivella_${folder} PUBLIC quivella_sanitizers PRIVATE quivella_warnings)
endfunction()
