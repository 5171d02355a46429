# Compiler warnings and sanitizers, as INTERFACE targets that our own targets link.

add_library(quivella_warnings INTERFACE)
target_compile_options(quivella_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow                 # a local hiding a member or an outer name is a bug waiting to happen
  -Wconversion -Wsign-conversion  # byte and UTF-16 unit arithmetic must be explicit
  -Wnon-virtual-dtor -Woverloaded-virtual
  -Wold-style-cast -Wcast-align
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # GCC 12 at -O2 and above warns on std::string's own inlined copies when a string is joined to
  # a literal ("x" + s): a false alarm of that release (fixed in 13), which no code of ours causes.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<BOOL:${QUIVELLA_WERROR}>:-Werror>)

add_library(quivella_sanitizers INTERFACE)
if(QUIVELLA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(quivella_sanitizers INTERFACE ${_san})
  target_link_options(quivella_sanitizers INTERFACE ${_san})
endif()

# One Windows target for the whole build: Windows 7 SP1. The system's headers then declare
# nothing newer, so a newer function can only be reached through a run-time look-up with a
# fallback (app/windows/system_functions.h), and the program starts on every Windows from 7 SP1
# to 11. The W functions everywhere.
if(WIN32)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NTDDI_VERSION=0x06010000
                          UNICODE _UNICODE NOMINMAX)
endif()
