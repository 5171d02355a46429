// The byte-string types the whole program passes around.
//
// Every text the program shows, reads and writes is in code page 936 (GBK) and stays bytes
// inside the core. Conversion to and from UTF-16 happens at the edges, in platform/cp936.h.
#pragma once

#include <string>

namespace quivella {

// A byte string in code page 936. An absent text and an empty text behave alike.
// Positions and lengths count bytes; a byte of 0x80 or above begins a two-byte character.
using Text = std::string;

// A length-counted byte block that may hold NUL bytes: the embedded banks, an HTTP body.
using Bytes = std::string;

// Both are std::string on purpose, not types of their own. A text and a block of bytes meet
// where a bank is read or an HTTP body becomes a page to scan, and there one is the other; the
// mix-up a distinct type would catch (a UTF-8 or UTF-16 string taken as code page 936) cannot
// happen silently, since every such string has another type and becomes a Text only through
// the named conversions of platform/cp936.h. A wrapper would cost a conversion at every one of
// the standard library's string functions the code uses. The two names say which is meant.

}  // namespace quivella
