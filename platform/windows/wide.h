// The narrow strings of the core as the W functions of Windows take them, private to platform/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quivella::windows {

// Returns text (UTF-8, or a path's narrow form) as UTF-16, or nothing when it is not one.
std::optional<std::wstring> Widen(std::string_view text);

// Returns the narrow form of UTF-16 text (UTF-8, a lone surrogate as three bytes).
std::string Narrow(std::wstring_view text);

// Returns the full UTF-16 path of a narrow path, made absolute and written with the "\\?\"
// prefix, so that a path of any length (past 260 characters too) reaches the file system as it
// is. '/' separates as '\' does. Nothing when path is empty, holds a NUL or is no narrow form.
std::optional<std::wstring> FullWidePath(std::string_view path);

}  // namespace quivella::windows
