# Cross-builds Quivella for 64-bit Windows with Debian's mingw-w64 (posix thread model: the HTTP
# code and the tests use std::thread and std::mutex, which the win32 model of GCC 12 lacks).
# Programs link the C++ runtime, libgcc and winpthread statically, so they need no DLL that
# Windows does not have. The tests run under wine (cmake/wine-run.sh.in).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUIVELLA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUIVELLA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUIVELLA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUIVELLA_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw-w64 root and from the third-party prefixes the
# build script passes in CMAKE_PREFIX_PATH, never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${QUIVELLA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The Windows third-party libraries scripts/build-windows.sh builds, one prefix each under
# out/third-party/windows/<name>-<version>/, are roots to search as well.
set(QUIVELLA_THIRD_PARTY_DIR "${CMAKE_CURRENT_LIST_DIR}/../../out/third-party/windows"
    CACHE PATH "The Windows third-party prefixes")
file(GLOB _quivella_prefixes LIST_DIRECTORIES true "${QUIVELLA_THIRD_PARTY_DIR}/*")
list(APPEND CMAKE_FIND_ROOT_PATH ${_quivella_prefixes})

# Reproducible programs: the same sources give the same bytes, wherever the tree lies. The linker
# writes no time stamp into the PE header, and the paths the compiler embeds (__FILE__ in
# assertions) are written relative to the source tree and, when it lies elsewhere, the build
# tree. The third-party libraries built with this file below out/ get the same.
get_filename_component(_quivella_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(_quivella_prefix_maps "-ffile-prefix-map=${_quivella_root}/=")
string(FIND "${CMAKE_BINARY_DIR}/" "${_quivella_root}/" _quivella_inside)
if(CMAKE_BINARY_DIR AND NOT _quivella_inside EQUAL 0)
  string(APPEND _quivella_prefix_maps " -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
endif()
set(CMAKE_C_FLAGS_INIT "${_quivella_prefix_maps}")
set(CMAKE_CXX_FLAGS_INIT "${_quivella_prefix_maps}")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--no-insert-timestamp")
