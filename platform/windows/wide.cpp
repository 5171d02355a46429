// Narrow strings to UTF-16 and back, and paths to the full "\\?\" form.
#include "platform/windows/wide.h"

#include <windows.h>

#include "platform/paths.h"

namespace quivella::windows {

std::optional<std::wstring> Widen(std::string_view text) {
  const std::optional<std::u16string> units = PathToUtf16(text);
  if (!units) {
    return std::nullopt;
  }
  return std::wstring(units->begin(), units->end());
}

std::string Narrow(std::wstring_view text) {
  return PathFromUtf16(std::u16string(text.begin(), text.end()));
}

std::optional<std::wstring> FullWidePath(std::string_view path) {
  std::optional<std::wstring> wide = Widen(path);
  if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) {
    return std::nullopt;
  }
  for (wchar_t& c : *wide) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
  if (wide->starts_with(kLongPrefix)) {
    return wide;  // already the file system's own form: taken as it stands
  }
  // The system resolves "." and "..", a relative path and a drive's current directory here; the
  // prefixed form that follows is taken literally.
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return std::nullopt;
    }
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.assign(length, L'\0');  // the length needed, with its NUL
  }
  if (full.empty() || full.back() == L'\0') {
    return std::nullopt;
  }
  if (full.starts_with(L"\\\\.\\") || full.starts_with(kLongPrefix)) {
    return full;  // a device's name: no prefix
  }
  if (full.starts_with(L"\\\\")) {
    return std::wstring(L"\\\\?\\UNC\\") + full.substr(2);  // \\server\share\...
  }
  return std::wstring(kLongPrefix) + full;
}

}  // namespace quivella::windows
