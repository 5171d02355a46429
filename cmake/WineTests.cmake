# Runs the Windows build's tests under wine: CTest starts every test program (and GoogleTest's
# discovery) through wine-run.sh, written into the build tree with the wine it found. The wine
# prefix and a zh_CN.UTF-8 locale (which wine needs to hand Chinese command-line arguments over
# intact) live in the build tree too, never in the user's home.
find_program(QUIVELLA_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(QUIVELLA_WINE NAMES wine64 wine REQUIRED)
get_filename_component(_wine_dir "${QUIVELLA_WINE}" DIRECTORY)
find_program(QUIVELLA_WINESERVER NAMES wineserver64 wineserver HINTS "${_wine_dir}" REQUIRED)
find_program(QUIVELLA_LOCALEDEF localedef REQUIRED)

set(QUIVELLA_WINE_DIR "${PROJECT_BINARY_DIR}/wine")
set(_locale "${QUIVELLA_WINE_DIR}/locale/zh_CN.UTF-8")
if(NOT EXISTS "${_locale}/LC_CTYPE")
  file(MAKE_DIRECTORY "${QUIVELLA_WINE_DIR}/locale")
  # localedef exits 1 for mere warnings; the locale's files tell whether it was made.
  execute_process(COMMAND "${QUIVELLA_LOCALEDEF}" -i zh_CN -f UTF-8 "${_locale}"
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS "${_locale}/LC_CTYPE")
    message(FATAL_ERROR "localedef could not build zh_CN.UTF-8 (install the locales package)")
  endif()
endif()

# The copies of the window's tests and of the program that wine runs as older releases
# (tests/app/windows/CMakeLists.txt): their per-program Windows version in the prefix.
set(QUIVELLA_WINE_APP_VERSIONS
    "gui_windows_window_test_win7.exe=win7 quivella_win7.exe=win7
     gui_windows_window_test_win81.exe=win81 quivella_win81.exe=win81")
string(REGEX REPLACE "[ \n]+" " " QUIVELLA_WINE_APP_VERSIONS "${QUIVELLA_WINE_APP_VERSIONS}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${QUIVELLA_WINE_DIR}/run.sh"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUIVELLA_WINE_DIR}/run.sh")
