// The few conversions each system's code page 936 support provides, private to platform/.
//
// platform/cp936.cpp builds every conversion of platform/cp936.h on these (the NUL rules, the
// substitutes, the decoding table and its fast path live there once); platform/linux/cp936.cpp
// implements them over ICU's "windows-936" converter, platform/windows/cp936.cpp over the
// system's code page 936. Every text given to them is free of NUL and short enough for 32-bit
// lengths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quivella::cp936_system {

// Converts bytes to UTF-16 units, writing U+FFFD for every byte sequence that is not a
// character of the code page. Gives nothing when the conversion fails as a whole.
std::u16string Decode(std::string_view bytes);

// Appends units converted to code page 936 to out, writing substitute (a character or two) for
// every character, lone surrogate included, that has no exact code page 936 form. Appends
// nothing when the conversion fails as a whole.
void EncodeAppend(std::u16string_view units, std::string_view substitute, Text& out);

// Composes each base character with the non-spacing marks after it (NFC); gives units as they
// are when that cannot be done.
std::u16string Compose(std::u16string_view units);

// Decodes each candidate of width (1 or 2) bytes laid end to end in bytes on its own: units gets
// one unit per candidate, the character it stands for when it is exactly one character, U+FFFD
// otherwise. Returns false when the conversion failed as a whole.
bool DecodeEach(std::string_view bytes, std::size_t width, std::u16string& units);

// Encodes each of units on its own, with "?" for one that has no code page 936 form: bytes gets
// what each gave. Returns false when the conversion failed as a whole.
bool EncodeEach(std::u16string_view units, std::vector<std::string>& bytes);

}  // namespace quivella::cp936_system
