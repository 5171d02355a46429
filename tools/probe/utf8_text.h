// Writing UTF-16 units as UTF-8 straight into a byte buffer, as Qt's own conversion does (a
// surrogate without its partner becomes "?"), without a QString in between: the probe writes
// every row of a search this way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quivella::probe {

// Appends units to out as UTF-8.
inline void AppendUtf8(std::u16string_view units, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 3 * units.size());  // a unit gives three bytes at most, a pair four
  char* to = out.data() + start;
  const std::size_t count = units.size();
  for (std::size_t k = 0; k < count; ++k) {
    const char32_t unit = units[k];
    if (unit < 0x80) {
      *to++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *to++ = static_cast<char>(0xC0 | unit >> 6);
      *to++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      *to++ = static_cast<char>(0xE0 | unit >> 12);
      *to++ = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      *to++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xDC00 && k + 1 < count && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
      const char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (units[++k] - 0xDC00);
      *to++ = static_cast<char>(0xF0 | code >> 18);
      *to++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *to++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *to++ = '?';
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace quivella::probe
