// ICU-backed code page 936 conversions. Each thread keeps one opened converter; a conversion
// resets it first, so no state leaks from one call to the next.
#include "platform/cp936.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace quivella {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Writes U+FFFD for every illegal, irregular or unassigned byte sequence.
void ToUnicodeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                          UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) {
    return;  // reset, close or clone: nothing to write
  }
  *err = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, reinterpret_cast<const UChar*>(&kReplacementChar), 1, 0, err);
}

// Writes the given substitute bytes for a character that has no code page 936 form.
void FromUnicodeSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                           int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) {
    return;
  }
  const auto* substitute = static_cast<const std::string_view*>(context);
  if (substitute->size() > 8) {
    *err = U_ILLEGAL_ARGUMENT_ERROR;  // a substitute is a character or two, never more
    return;
  }
  *err = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, substitute->data(), static_cast<int32_t>(substitute->size()), 0,
                         err);
}

// Opens the converter named name with U+FFFD for bytes it cannot read. Running out of memory is
// a failed allocation; any other failure means ICU has no such converter.
ConverterPtr OpenConverter(const char* name) {
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(name, &err));
  if (err == U_MEMORY_ALLOCATION_ERROR) {
    throw std::bad_alloc();
  }
  if (U_FAILURE(err) || !conv) {
    throw ConverterUnavailable(std::string("ICU cannot open the converter \"") + name +
                               "\": " + u_errorName(err));
  }
  ucnv_setToUCallBack(conv.get(), ToUnicodeReplacement, nullptr, nullptr, nullptr, &err);
  if (err == U_MEMORY_ALLOCATION_ERROR) {
    throw std::bad_alloc();
  }
  return conv;
}

UConverter* ThreadConverter() {
  thread_local ConverterPtr conv = OpenConverter(kCodePageConverterName);
  ucnv_reset(conv.get());
  return conv.get();
}

// ICU's largest length; a text that runs on past it converts to nothing.
constexpr std::size_t kMaxIcuLength = INT32_MAX;

// Gives size as one of ICU's 32-bit lengths, or nothing when it does not fit in one.
std::optional<int32_t> IcuLength(std::size_t size) {
  if (size > kMaxIcuLength) {
    return std::nullopt;
  }
  return static_cast<int32_t>(size);
}

// Cuts a text at its first NUL. The search stops one past ICU's largest length: a text with no
// NUL that early is too long to convert either way.
std::string_view UpToNul(std::string_view text) {
  const auto nul = text.substr(0, kMaxIcuLength + 1).find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string_view UpToNul(std::u16string_view units) {
  const auto nul = units.substr(0, kMaxIcuLength + 1).find(u'\0');
  return nul == std::u16string_view::npos ? units : units.substr(0, nul);
}

// Converts bytes (no NUL among them) to UTF-16 units.
std::u16string Decode(std::string_view text) {
  std::u16string out;
  // Code page 936 never yields more units than bytes, so the length fits the output too.
  const std::optional<int32_t> length = IcuLength(text.size());
  if (text.empty() || !length) {
    return out;
  }
  out.resize(text.size());
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), *length,
                                  text.data(), *length, &err);
  if (err == U_STRING_NOT_TERMINATED_WARNING) {
    err = U_ZERO_ERROR;
  }
  out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0);
  return out;
}

// Appends UTF-16 units (no NUL among them) converted to code page 936 to out, writing
// substitute for each character that has no code page 936 form.
void EncodeAppend(std::u16string_view units, const std::string_view& substitute, Text& out) {
  const std::optional<int32_t> length = IcuLength(units.size());
  if (units.empty() || !length) {
    return;
  }
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv, FromUnicodeSubstitute, &substitute, nullptr, nullptr, &err);
  // A unit gives at most two bytes; a lone surrogate or an unmappable unit at most the substitute.
  // Past ICU's largest length the room is cut to it: a result that does not fit fails whole.
  const int32_t room = IcuLength(units.size() * std::max<std::size_t>(2, substitute.size()))
                           .value_or(INT32_MAX);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(room));
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv, out.data() + start, room,
                                    reinterpret_cast<const UChar*>(units.data()), *length, &err);
  if (err == U_STRING_NOT_TERMINATED_WARNING) {
    err = U_ZERO_ERROR;
  }
  out.resize(start + (U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0));
}

Text Encode(std::u16string_view units, const std::string_view& substitute) {
  Text out;
  EncodeAppend(units, substitute, out);
  return out;
}

// Composes each base character with following non-spacing marks (NFC).
std::u16string Compose(std::u16string_view units) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  const std::optional<int32_t> length = IcuLength(units.size());
  if (U_FAILURE(err) || !length) {
    return std::u16string(units);  // too long for ICU: left as it is, and the encoding fails
  }
  const auto* src = reinterpret_cast<const UChar*>(units.data());
  const int32_t len = *length;
  if (unorm2_quickCheck(nfc, src, len, &err) == UNORM_YES && U_SUCCESS(err)) {
    return std::u16string(units);
  }
  err = U_ZERO_ERROR;
  // Composition mostly shortens; the few characters that decompose under NFC grow, and the
  // buffer is then enlarged to the size asked for.
  std::u16string out(units.size(), u'\0');
  int32_t n = unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(out.data()), len, &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(n));
    n = unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(out.data()), n, &err);
  }
  if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) {
    return std::u16string(units);
  }
  out.resize(static_cast<std::size_t>(n));
  return out;
}

constexpr std::string_view kQuestionMark = "?";

}  // namespace

void ProbeConverter(const char* name) { OpenConverter(name); }

std::u16string ToUtf16(std::string_view text) {
  std::u16string units = Decode(UpToNul(text));
  if (!text.empty() && text.front() != '\0') {
    units.push_back(u'\0');
  }
  return units;
}

Text FromUtf16(std::u16string_view units) {
  if (units.empty() || !IcuLength(units.size())) {
    return {};
  }
  // Composition comes first; a NUL unit becomes a NUL byte and ends the text there.
  const std::u16string composed = Compose(units);
  std::u16string_view view(composed);
  return Encode(UpToNul(view), kQuestionMark);
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(lo | (hi << 8));
  }
  return units;
}

std::u16string StandardToUtf16(std::string_view text) { return Decode(UpToNul(text)); }

Text StandardFromUtf16(std::u16string_view units) {
  return Encode(UpToNul(units), kQuestionMark);
}

void AppendStandardFromUtf16(std::u16string_view units, Text& out) {
  EncodeAppend(UpToNul(units), kQuestionMark, out);
}

Text QueryTextFromUtf16(std::u16string_view units) {
  return Encode(UpToNul(units), kUnmappableQueryChar);
}

std::size_t FindText(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (needle.size() > haystack.size()) {
    return std::string_view::npos;
  }
  const std::size_t last = haystack.size() - needle.size();
  std::size_t i = 0;
  while (i <= last) {
    if (i >= from && haystack.compare(i, needle.size(), needle) == 0) {
      return i;
    }
    i += static_cast<unsigned char>(haystack[i]) >= 0x80 ? 2u : 1u;
  }
  return std::string_view::npos;
}

}  // namespace quivella
