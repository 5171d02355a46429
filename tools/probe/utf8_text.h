// UTF-8 and UTF-16 both ways as the window's toolkit converts them, without the toolkit: units
// are written straight into a byte buffer (a surrogate without its partner becomes "?"), which is
// how the probe writes every row of a search, and a query given as UTF-8 is read with every byte
// that does not begin a well-formed character taken as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quivella::probe {

// Returns the room EncodeUtf8 needs for count units: three bytes a unit (a pair gives four for
// two), and one more, since a three-byte character is written as a word of four.
constexpr std::size_t Utf8Room(std::size_t count) { return 3 * count + 1; }

// Writes units as UTF-8 from to on, which has Utf8Room(units.size()) bytes of room; returns the
// end of what it wrote.
inline char* EncodeUtf8(std::u16string_view units, char* to) {
  const std::size_t count = units.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t unit = units[k];
    if (unit < 0x80) {
      *to++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *to++ = static_cast<char>(0xC0 | unit >> 6);
      *to++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      // Most of a Chinese text: the three bytes as one word, lowest byte first.
      const std::uint32_t word =
          (0xE0 | unit >> 12) | (0x80 | (unit >> 6 & 0x3F)) << 8 | (0x80 | (unit & 0x3F)) << 16;
      const unsigned char bytes[4] = {static_cast<unsigned char>(word),
                                      static_cast<unsigned char>(word >> 8),
                                      static_cast<unsigned char>(word >> 16), 0};
      std::memcpy(to, bytes, 4);
      to += 3;
    } else if (unit < 0xDC00 && k + 1 < count && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
      const std::uint32_t code = 0x10000 + ((unit - 0xD800) << 10) + (units[++k] - 0xDC00u);
      *to++ = static_cast<char>(0xF0 | code >> 18);
      *to++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *to++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *to++ = '?';
    }
  }
  return to;
}

// Returns bytes read as UTF-8. A byte order mark that begins them is dropped. A byte that begins
// no well-formed character (a stray continuation byte, a lead byte without its continuations, an
// overlong form, a surrogate, a code point above U+10FFFF) becomes U+FFFD, and reading goes on
// at the next byte.
inline std::u16string DecodeUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  std::u16string units;
  units.reserve(bytes.size());
  const std::size_t size = bytes.size();
  const auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  const auto continues = [&](std::size_t k) { return k < size && (at(k) & 0xC0) == 0x80; };
  for (std::size_t k = 0; k < size;) {
    const std::uint32_t lead = at(k);
    if (lead < 0x80) {
      units.push_back(static_cast<char16_t>(lead));
      ++k;
      continue;
    }
    // The sequence's length, the least code point it may carry, and its lead byte's bits.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    std::uint32_t code = lead & (0x7Fu >> length);
    bool whole = length != 0;
    for (std::size_t j = 1; whole && j < length; ++j) {
      whole = continues(k + j);
      code = whole ? code << 6 | (at(k + j) & 0x3F) : code;
    }
    if (!whole || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      units.push_back(u'\uFFFD');
      ++k;
      continue;
    }
    if (code >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
    k += length;
  }
  return units;
}

}  // namespace quivella::probe
