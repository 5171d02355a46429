// The Windows banks tests' own access to files at any length of their path: through the W
// functions with the \\?\ prefix, sharing nothing with the program's file functions.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/scratch.h"

namespace quivella::testing {

// Returns a narrow path in the form the W functions take at any length.
inline std::wstring Long(const std::string& narrow) {
  return L"\\\\?\\" + PathOf(narrow).wstring();
}

// Reads a file through the W functions, sharing reads only.
inline std::optional<std::string> ReadBack(const std::string& path) {
  const HANDLE file = ::CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  const bool ok =
      ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != 0;
  ::CloseHandle(file);
  if (!ok) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

}  // namespace quivella::testing
