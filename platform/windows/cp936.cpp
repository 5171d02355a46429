// Code page 936 over the system's own conversion (MultiByteToWideChar, WideCharToMultiByte).
//
// The system's defaults would change the text: without MB_ERR_INVALID_CHARS every invalid byte
// sequence becomes "?" (a quantifier in a pattern), and without WC_NO_BEST_FIT_CHARS hundreds of
// characters get look-alikes ("¦" becomes "|", an alternation). So both flags are always given,
// and the substitutions are made here, as the Linux side makes them: U+FFFD for bytes that are
// no character, the caller's substitute for a character with no exact form.
#include <windows.h>

#include <string>

#include "platform/cp936.h"
#include "platform/cp936_system.h"

namespace quivella {
namespace {

constexpr UINT kCodePage = 936;
constexpr wchar_t kReplacementChar = 0xFFFD;

// Throws ConverterUnavailable when the system has no code page 936 (a Windows installed
// without it), as the Linux side does when ICU has no converter.
void RequireCodePage() {
  static const bool valid = ::IsValidCodePage(kCodePage) != 0;
  if (!valid) {
    throw ConverterUnavailable("Windows has no code page 936");
  }
}

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

const wchar_t* Wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

// Decodes bytes strictly; false when any sequence in them is no character.
bool DecodeStrict(std::string_view bytes, std::u16string& out) {
  out.resize(bytes.size());  // never more units than bytes
  const int n = ::MultiByteToWideChar(
      kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
      reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return n > 0;
}

// Decodes one character of one or two bytes: its unit, or U+FFFD when it is none.
char16_t DecodeCharacter(std::string_view character) {
  std::u16string unit;
  return DecodeStrict(character, unit) && unit.size() == 1 ? unit[0] : kReplacementChar;
}

// Encodes units strictly, appending to out; false when one of them has no exact form (then out
// is as it was).
bool EncodeStrict(std::u16string_view units, Text& out) {
  BOOL usedDefault = FALSE;
  const int length = static_cast<int>(units.size());
  const int needed = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, Wide(units.data()),
                                           length, nullptr, 0, nullptr, &usedDefault);
  if (needed <= 0 || usedDefault) {
    return false;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(needed));
  const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, Wide(units.data()), length,
                                      out.data() + start, needed, nullptr, &usedDefault);
  if (n != needed || usedDefault) {
    out.resize(start);
    return false;
  }
  return true;
}

}  // namespace

void ProbeConverter(const char* name) {
  RequireCodePage();
  if (std::string_view(name) != kCodePageConverterName) {
    throw ConverterUnavailable(std::string("Windows has no converter \"") + name + "\"");
  }
}

namespace cp936_system {

std::u16string Decode(std::string_view bytes) {
  RequireCodePage();
  std::u16string out;
  if (DecodeStrict(bytes, out)) {
    return out;
  }
  // Some sequence is no character: character by character, as the Linux side reads it. A lead
  // byte with a byte of the trail range is one sequence (one U+FFFD when it is no character); a
  // lead byte before anything else, or at the end, is one on its own, and what follows it is
  // read afresh.
  out.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
      ++i;
    } else if (IsLeadByte(byte) && i + 1 < bytes.size() &&
               IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
      out += DecodeCharacter(bytes.substr(i, 2));
      i += 2;
    } else if (IsLeadByte(byte)) {
      out += kReplacementChar;
      ++i;
    } else {
      out += DecodeCharacter(bytes.substr(i, 1));
      ++i;
    }
  }
  return out;
}

void EncodeAppend(std::u16string_view units, std::string_view substitute, Text& out) {
  RequireCodePage();
  bool surrogates = false;
  for (const char16_t unit : units) {
    surrogates = surrogates || IsSurrogate(unit);
  }
  if (!surrogates && EncodeStrict(units, out)) {
    return;
  }
  // Some character has no exact form: character by character, a surrogate pair as one.
  for (std::size_t i = 0; i < units.size();) {
    std::size_t length = 1;
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      length = 2;
    }
    const std::u16string_view character = units.substr(i, length);
    const bool lone = length == 1 && IsSurrogate(character[0]);
    if (lone || !EncodeStrict(character, out)) {
      out += substitute;
    }
    i += length;
  }
}

std::u16string Compose(std::u16string_view units) {
  const auto* source = Wide(units.data());
  const int length = static_cast<int>(units.size());
  if (::IsNormalizedString(NormalizationC, source, length) != 0) {
    return std::u16string(units);
  }
  // The first call estimates the size; composition mostly shortens, so it seldom grows.
  int room = ::NormalizeString(NormalizationC, source, length, nullptr, 0);
  for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
    std::u16string out(static_cast<std::size_t>(room), u'\0');
    const int n = ::NormalizeString(NormalizationC, source, length,
                                    reinterpret_cast<wchar_t*>(out.data()), room);
    if (n > 0) {
      out.resize(static_cast<std::size_t>(n));
      return out;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      break;  // a lone surrogate, among others: left as it is, as the conversion then shows
    }
    room = -n;
  }
  return std::u16string(units);
}

bool DecodeEach(std::string_view bytes, std::size_t width, std::u16string& units) {
  RequireCodePage();
  const std::size_t count = bytes.size() / width;
  units.assign(count, kReplacementChar);
  for (std::size_t c = 0; c < count; ++c) {
    units[c] = DecodeCharacter(bytes.substr(c * width, width));
  }
  return true;
}

bool EncodeEach(std::u16string_view units, std::vector<std::string>& bytes) {
  RequireCodePage();
  bytes.assign(units.size(), std::string());
  for (std::size_t j = 0; j < units.size(); ++j) {
    if (IsSurrogate(units[j]) || !EncodeStrict(units.substr(j, 1), bytes[j])) {
      bytes[j].assign(1, '?');
    }
  }
  return true;
}

}  // namespace cp936_system
}  // namespace quivella
