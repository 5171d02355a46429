// Paths as the core holds them, and their UTF-16 form for the systems that name files in UTF-16.
//
// Inside the program a path is a narrow string. On Linux it is the file system's bytes as they
// stand. On Windows, which names files in UTF-16, it is those units in UTF-8, with a surrogate
// that stands alone (the file system allows it) written as UTF-8 would write its code point
// (WTF-8): every name the system can hold has one narrow form and comes back from it unchanged.
// The platform layer turns it into UTF-16 only where it calls the system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quivella {

// Returns the narrow form of UTF-16 units: UTF-8, a lone surrogate as three bytes.
std::string PathFromUtf16(std::u16string_view units);

// Returns the UTF-16 units of a narrow form, or nothing when bytes are not one: a byte that
// begins no character, a character cut short, an overlong form, a code point past U+10FFFF, or
// a surrogate pair written as two surrogates (its one form is the four-byte one).
std::optional<std::u16string> PathToUtf16(std::string_view bytes);

}  // namespace quivella
