// The narrow form of UTF-16 names (WTF-8) and back.
#include "platform/paths.h"

#include <cstdint>

namespace quivella {
namespace {

// Both take char32_t so they can test a UTF-16 unit or a decoded code point alike.
bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes point as one to four UTF-8 bytes and checks nothing, so a surrogate is written too:
// 0xD800 gives ED A0 80.
void AppendCodePoint(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

std::string PathFromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // Only a high unit followed by a low one joins into one code point: D83D DE00 gives 0x10000
      // + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
      AppendCodePoint(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u), out);
      ++i;
    } else {
      AppendCodePoint(unit, out);  // a lone surrogate too: three bytes
    }
  }
  return out;
}

std::optional<std::u16string> PathToUtf16(std::string_view bytes) {
  std::u16string out;
  // Each character takes at least as many bytes as units, so this reservation is never outgrown.
  out.reserve(bytes.size());
  bool afterHigh = false;  // the last character was a lone high surrogate
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;  // the smallest code point the length may carry: no overlong forms
    if (lead < 0x80) {
      length = 1;
      point = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07u;
      least = 0x10000;
    } else {
      return std::nullopt;
    }
    // A lead byte whose character would run past the end of bytes is rejected.
    if (bytes.size() - i < length) {
      return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      point = point << 6 | (next & 0x3Fu);
    }
    // A three-byte low surrogate right after a three-byte high one is rejected, so that pair has
    // only its four-byte form.
    if (point < least || point > 0x10FFFF || (afterHigh && IsLowSurrogate(point))) {
      return std::nullopt;
    }
    // 0x1F600 becomes 0xF600, then units D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    if (point >= 0x10000) {
      point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (point >> 10));
      out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else {
      out += static_cast<char16_t>(point);
    }
    // The length test matters because point was lowered for four-byte characters: 0x1D800 leaves
    // 0xD800, which is no lone surrogate.
    afterHigh = IsHighSurrogate(point) && length == 3;
    i += length;
  }
  return out;
}

}  // namespace quivella
