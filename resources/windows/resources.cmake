# The Windows program's resources (windows/quivella.rc.in) as the OBJECT library
# quivella_windows_resources: the program that links it gets the icon, the background picture,
# the application manifest and the version information, and the include path of
# resource_ids.h for the code that loads them.
enable_language(RC)
find_program(QUIVELLA_PYTHON3 NAMES python3 REQUIRED)

set(_win_dir "${CMAKE_CURRENT_SOURCE_DIR}/windows")
set(_win_out "${CMAKE_CURRENT_BINARY_DIR}/windows")

# The icon: every picture of the application icon, one .ico.
set(_icon_pictures "${CMAKE_CURRENT_SOURCE_DIR}/icon.png")
foreach(_size 16 24 32 48 64 128 256)
  list(APPEND _icon_pictures
       "${CMAKE_CURRENT_SOURCE_DIR}/hicolor/${_size}x${_size}/apps/io.github.quivella.Quivella.png")
endforeach()
set(QUIVELLA_ICO "${_win_out}/quivella.ico")
add_custom_command(OUTPUT "${QUIVELLA_ICO}"
  COMMAND "${QUIVELLA_PYTHON3}" "${_win_dir}/make_ico.py" "${QUIVELLA_ICO}" ${_icon_pictures}
  DEPENDS "${_win_dir}/make_ico.py" ${_icon_pictures}
  COMMENT "Writing the Windows icon quivella.ico" VERBATIM)

# The version as Windows writes it (four numbers), the copyright line from LICENSE.
set(QUIVELLA_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(QUIVELLA_FILE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" QUIVELLA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT QUIVELLA_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no Copyright line for the version information")
endif()
set(QUIVELLA_BACKGROUND_JPG "${CMAKE_CURRENT_SOURCE_DIR}/background.jpg")
set(QUIVELLA_MANIFEST "${_win_out}/quivella.manifest")
configure_file("${_win_dir}/quivella.manifest.in" "${QUIVELLA_MANIFEST}" @ONLY)
configure_file("${_win_dir}/quivella.rc.in" "${_win_out}/quivella.rc" @ONLY)

add_library(quivella_windows_resources OBJECT "${_win_out}/quivella.rc")
target_include_directories(quivella_windows_resources PUBLIC "${_win_dir}")
# windres reports no dependencies: name the files it embeds, so that a change rebuilds it.
set_source_files_properties("${_win_out}/quivella.rc" PROPERTIES OBJECT_DEPENDS
  "${QUIVELLA_ICO};${QUIVELLA_BACKGROUND_JPG};${QUIVELLA_MANIFEST};${_win_dir}/resource_ids.h")
