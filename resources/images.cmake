# The background picture and the application icon, built into the program as ":/images/...".
# Both are part of the program: configuring stops when either is missing.
set(_quivella_images background.jpg icon.png)
foreach(_image IN LISTS _quivella_images)
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_image}")
    message(FATAL_ERROR "Picture ${_image} is missing: the program cannot be built without it.")
  endif()
endforeach()
qt_add_resources(quivella_qt quivella_images
  PREFIX "/images"
  FILES ${_quivella_images})
