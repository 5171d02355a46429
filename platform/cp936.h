// Conversions between code page 936 text and UTF-16, and a code-page-aware byte search.
//
// All conversions go through the system's code page 936 conversion (ICU's "windows-936" converter
// on Linux, the system's code page 936 on Windows), or a table read off it once, with explicit
// substitution: bytes that are not valid code page 936 become U+FFFD, and a UTF-16
// character with no code page 936 form becomes "?" (or, for typed query text, a private-use
// character).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quivella {

// The ICU converter every conversion here uses, opened once per thread.
inline constexpr const char* kCodePageConverterName = "windows-936";

// Thrown by a conversion when ICU has no code page 936 converter (a broken ICU installation), or
// on Windows when the system has no code page 936.
// Memory running out while opening it is std::bad_alloc, as everywhere else.
class ConverterUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens ICU's converter named name as the conversions open theirs, and closes it again: throws
// ConverterUnavailable when ICU has no such converter, std::bad_alloc when memory runs out. On
// Windows it checks the system's code page 936 instead, which is the only converter there.
void ProbeConverter(const char* name);

// A text longer than ICU's 32-bit lengths can hold (2^31 - 1 bytes or units) is never cut to
// fit: each conversion below converts none of it, as on any other failure of ICU.
//
// The conversions differ in three ways, and their names say which: whether the UTF-16 units
// end with a terminating U+0000 unit (Terminated, Unterminated); whether a base character and
// a following non-spacing mark are composed first (Composed); and what stands for a character
// with no code page 936 form (WithQuestionMarks, WithPrivateUse). Every one ends its input at
// the first NUL byte or unit.

// Converts text to UTF-16 units followed by one U+0000 unit; an empty text gives an empty
// string. The text ends at its first NUL byte.
std::u16string ToUtf16Terminated(std::string_view text);

// Converts text to UTF-16 units with no terminating unit, ending at the first NUL byte: the
// conversion of strings passed to the regular-expression component.
std::u16string ToUtf16Unterminated(std::string_view text);

// What ToUtf16TerminatedChecked makes of a text.
struct DecodedText {
  std::u16string units;  // as ToUtf16Terminated gives them, terminating unit included
  // Whether FromUtf16WithQuestionMarks of the units (without the terminating unit) gives back
  // exactly the bytes up to the first NUL: then every unit came from one character of one or
  // two bytes.
  bool roundTrips = false;
};

// Converts text as ToUtf16Terminated does, telling whether the conversion round-trips. A text of
// well-formed characters is read through a table taken from the converter once, which is
// several times faster than the converter itself; anything else goes through it.
DecodedText ToUtf16TerminatedChecked(std::string_view text);

// Converts UTF-16 units to code page 936, composing a base character and a following
// non-spacing mark into its precomposed form first, with "?" for a character that has no code
// page 936 form. The result ends before the first NUL.
Text FromUtf16Composed(std::u16string_view units);

// Converts UTF-16 units to code page 936 with "?" for a character that has no code page 936
// form, ending at the first NUL unit: the conversion of strings the regular-expression
// component gives back.
Text FromUtf16WithQuestionMarks(std::u16string_view units);

// Appends what FromUtf16WithQuestionMarks gives for units to out.
void AppendFromUtf16WithQuestionMarks(std::u16string_view units, Text& out);

// Converts typed query text to code page 936. A character with no code page 936 form becomes
// a private-use character of the code page (never "?", which would act as a quantifier), so
// it stays an ordinary character that matches nothing in the banks. Ends at the first NUL unit.
Text FromUtf16WithPrivateUse(std::u16string_view units);

// Reads UTF-16LE bytes as units; an odd last byte is ignored.
std::u16string Utf16FromLeBytes(std::string_view bytes);

// Finds needle in haystack byte for byte, stepping over two-byte characters so a match never
// starts at a second byte. Returns the 0-based byte position, or npos.
std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// The private-use character that FromUtf16WithPrivateUse writes for an unmappable character.
inline constexpr std::string_view kUnmappableQueryChar = "\xA1\x40";

}  // namespace quivella
