// UTF-8 texts of the window's description as the UTF-16 the system's wide functions take.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace quivella::windows {

// Returns UTF-8 text as UTF-16.
inline std::wstring FromUtf8(const char* text) {
  std::wstring wide;
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size > 1) {
    wide.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    wide.pop_back();  // the terminating NUL
  }
  return wide;
}

}  // namespace quivella::windows
