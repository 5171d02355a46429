// Writing UTF-16 units as UTF-8 straight into a byte buffer, as Qt's own conversion does (a
// surrogate without its partner becomes "?"), without a QString in between: the probe writes
// every row of a search this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
      const std::uint32_t word = (0xE0 | unit >> 12) | (0x80 | (unit >> 6 & 0x3F)) << 8 |
                                 (0x80 | (unit & 0x3F)) << 16;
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

}  // namespace quivella::probe
