# Fails when a source of a layer (or of a tool) includes the headers of a library that another
# layer wraps: PCRE2 belongs to regex/; ICU, libcurl and GLib to platform/; the Windows headers
# to platform/ and to the Windows window, app/windows/; Qt's to the Qt window, app/qt/, and the
# developer tools (the shell in app/ stays free of any toolkit). Their headers sit in the
# system's include directory, which every target sees, so the layers' own include roots cannot
# keep them out as they keep out each other's headers; this check does.
# Run as: cmake -DSOURCE_DIR=<source tree> -P CheckThirdPartyIncludes.cmake

# Each rule: the start of the header's path, and the folders that may include it ('|' between).
set(_rules "pcre2.h=regex" "unicode/=platform" "curl/=platform" "gio/=platform" "glib.h=platform")
# The system's own headers of Windows belong to platform/ alike, and those of its window system
# to the Windows window as well.
set(_windows "platform|app/windows")
list(APPEND _rules "windows.h=${_windows}" "winhttp.h=platform" "shlwapi.h=${_windows}"
  "shellapi.h=${_windows}" "bcrypt.h=platform" "winnls.h=${_windows}" "winuser.h=${_windows}"
  "wingdi.h=${_windows}" "commctrl.h=${_windows}" "wincodec.h=${_windows}"
  "oleacc.h=${_windows}" "initguid.h=${_windows}" "objbase.h=${_windows}" "ole2.h=${_windows}"
  "oleauto.h=${_windows}" "uxtheme.h=${_windows}" "shellscalingapi.h=${_windows}")
# Qt's headers are the ones that begin with a capital Q (<QWidget>, <QtTest>); the developer
# tools that draw the artwork and write banks use Qt too.
list(APPEND _rules "Q=app/qt|tools")

file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp"
  "${SOURCE_DIR}/banks/*.h" "${SOURCE_DIR}/banks/*.cpp"
  "${SOURCE_DIR}/search/*.h" "${SOURCE_DIR}/search/*.cpp"
  "${SOURCE_DIR}/regex/*.h" "${SOURCE_DIR}/regex/*.cpp"
  "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp"
  "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cpp")
set(_faults)
foreach(_source IN LISTS _sources)
  file(STRINGS "${SOURCE_DIR}/${_source}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(_rule IN LISTS _rules)
    string(REPLACE "=" ";" _rule "${_rule}")
    list(GET _rule 0 _header)
    list(GET _rule 1 _owners)
    string(REPLACE "|" ";" _owners "${_owners}")
    set(_inOwner FALSE)
    foreach(_owner IN LISTS _owners)
      string(FIND "${_source}" "${_owner}/" _at)
      if(_at EQUAL 0)
        set(_inOwner TRUE)
      endif()
    endforeach()
    foreach(_include IN LISTS _includes)
      string(FIND "${_include}" "<${_header}" _at)
      if(_at GREATER -1 AND NOT _inOwner)
        list(JOIN _owners "/ or " _allowed)
        list(APPEND _faults "${_source}: ${_include} (only ${_allowed}/ may include it)")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_faults)
  list(JOIN _faults "\n  " _message)
  message(FATAL_ERROR "Headers of a library another layer wraps:\n  ${_message}")
endif()
