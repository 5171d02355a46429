// Conversions between code page 936 text and UTF-16, and a code-page-aware byte search.
//
// All conversions go through ICU's "windows-936" converter with explicit substitution:
// bytes that are not valid code page 936 become U+FFFD, and a UTF-16 character with no
// code page 936 form becomes "?" (or, for typed query text, a private-use character).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace quivella {

// The ICU converter every conversion here uses, opened once per thread.
inline constexpr const char* kCodePageConverterName = "windows-936";

// Thrown by a conversion when ICU has no code page 936 converter (a broken ICU installation).
// Memory running out while opening it is std::bad_alloc, as everywhere else.
class ConverterUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens ICU's converter named name as the conversions open theirs, and closes it again: throws
// ConverterUnavailable when ICU has no such converter, std::bad_alloc when memory runs out.
void ProbeConverter(const char* name);

// A text longer than ICU's 32-bit lengths can hold (2^31 - 1 bytes or units) is never cut to
// fit: each conversion below converts none of it, as on any other failure of ICU.

// Converts text to UTF-16 units followed by one U+0000 unit; an empty text gives an empty
// string. The text ends at its first NUL byte.
std::u16string ToUtf16(std::string_view text);

// Where a run of 64 units of a conversion starts among the bytes it came from, and which of
// them came from two bytes: with it the byte offset of any unit is a count of bits.
struct UnitBlock {
  std::uint32_t firstByte = 0;
  std::uint64_t twoByteUnits = 0;  // bit k: unit k of the block came from two bytes
};
inline constexpr std::size_t kUnitsPerBlock = 64;

// Converts text as ToUtf16 does, and tells in roundTrips whether the standard conversion of the
// units (StandardFromUtf16, without the terminating unit) gives back exactly the bytes up to the
// first NUL: then every unit came from one character of one or two bytes. When it does, blocks
// (when given) receives a UnitBlock for every 64 units, the last one perhaps shorter. A text of
// well-formed characters is read through a table taken from the converter once, which is
// several times faster than the converter itself; anything else goes through it.
std::u16string ToUtf16Mapped(std::string_view text, bool& roundTrips,
                             std::vector<UnitBlock>* blocks);

// Converts UTF-16 units to code page 936, composing a base character and a following
// non-spacing mark into its precomposed form first. The result ends before the first NUL.
Text FromUtf16(std::u16string_view units);

// Reads UTF-16LE bytes as units; an odd last byte is ignored.
std::u16string Utf16FromLeBytes(std::string_view bytes);

// The standard conversion of strings passed to and from the regular-expression component:
// code page 936 to UTF-16 ending at the first NUL byte, with no terminator unit.
std::u16string StandardToUtf16(std::string_view text);

// The standard conversion back: UTF-16 to code page 936 with "?" for a character that has
// no code page 936 form, ending at the first NUL unit.
Text StandardFromUtf16(std::u16string_view units);

// Appends what StandardFromUtf16 gives for units to out.
void AppendStandardFromUtf16(std::u16string_view units, Text& out);

// Converts typed query text to code page 936. A character with no code page 936 form becomes
// a private-use character of the code page (never "?", which would act as a quantifier), so
// it stays an ordinary character that matches nothing in the banks.
Text QueryTextFromUtf16(std::u16string_view units);

// Finds needle in haystack byte for byte, stepping over two-byte characters so a match never
// starts at a second byte. Returns the 0-based byte position, or npos.
std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// The private-use character that QueryTextFromUtf16 writes for an unmappable character.
inline constexpr std::string_view kUnmappableQueryChar = "\xA1\x40";

}  // namespace quivella
