// Code page 936 over ICU's "windows-936" converter. Each thread keeps one opened converter; a
// conversion resets it first, so no state leaks from one call to the next.
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/cp936.h"
#include "platform/cp936_system.h"

namespace quivella {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
constexpr std::string_view kQuestionMark = "?";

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

}  // namespace

void ProbeConverter(const char* name) { OpenConverter(name); }

namespace cp936_system {

std::u16string Decode(std::string_view bytes) {
  std::u16string out;
  // Code page 936 never yields more units than bytes, so the length fits the output too.
  const auto length = static_cast<int32_t>(bytes.size());
  out.resize(bytes.size());
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n =
      ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), length, bytes.data(), length, &err);
  if (err == U_STRING_NOT_TERMINATED_WARNING) {
    err = U_ZERO_ERROR;
  }
  out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0);
  return out;
}

void EncodeAppend(std::u16string_view units, std::string_view substitute, Text& out) {
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv, FromUnicodeSubstitute, &substitute, nullptr, nullptr, &err);
  // A unit gives at most two bytes; a lone surrogate or an unmappable unit at most the substitute.
  // Past ICU's largest length the room is cut to it: a result that does not fit fails whole.
  const std::size_t wanted = units.size() * std::max<std::size_t>(2, substitute.size());
  const auto room = static_cast<int32_t>(std::min<std::size_t>(wanted, INT32_MAX));
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(room));
  err = U_ZERO_ERROR;
  const int32_t n =
      ucnv_fromUChars(conv, out.data() + start, room, reinterpret_cast<const UChar*>(units.data()),
                      static_cast<int32_t>(units.size()), &err);
  if (err == U_STRING_NOT_TERMINATED_WARNING) {
    err = U_ZERO_ERROR;
  }
  out.resize(start + (U_SUCCESS(err) ? static_cast<std::size_t>(n) : 0));
}

std::u16string Compose(std::u16string_view units) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) {
    return std::u16string(units);
  }
  const auto* src = reinterpret_cast<const UChar*>(units.data());
  const auto len = static_cast<int32_t>(units.size());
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

bool DecodeEach(std::string_view bytes, std::size_t width, std::u16string& units) {
  // The converter reads all candidates in one call, and its offsets say which candidate each
  // unit came from: a candidate is one character when exactly one unit came from its start.
  const std::size_t count = bytes.size() / width;
  std::u16string decoded(bytes.size(), u'\0');
  std::vector<int32_t> offsets(bytes.size(), -1);
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  auto* out = reinterpret_cast<UChar*>(decoded.data());
  const char* in = bytes.data();
  ucnv_toUnicode(conv, &out, out + decoded.size(), &in, in + bytes.size(), offsets.data(), true,
                 &err);
  if (U_FAILURE(err)) {
    return false;
  }
  std::vector<std::uint8_t> produced(count, 0);
  units.assign(count, kReplacementChar);
  const auto written = static_cast<std::size_t>(out - reinterpret_cast<UChar*>(decoded.data()));
  for (std::size_t k = 0; k < written; ++k) {
    const auto offset = static_cast<std::size_t>(offsets[k]);
    if (offsets[k] < 0 || offset >= bytes.size()) {
      continue;
    }
    const std::size_t candidate = offset / width;
    // A unit from a candidate's second byte means the converter split it: never one character.
    produced[candidate] = offset % width == 0 && produced[candidate] == 0 ? 1 : 2;
    units[candidate] = decoded[k];
  }
  for (std::size_t c = 0; c < count; ++c) {
    if (produced[c] != 1) {
      units[c] = kReplacementChar;
    }
  }
  return true;
}

bool EncodeEach(std::u16string_view units, std::vector<std::string>& bytes) {
  // All units in one call; the offsets say which unit each byte came from.
  std::string back(units.size() * 2 + 16, '\0');
  std::vector<int32_t> from(back.size(), -1);
  UConverter* conv = ThreadConverter();
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv, FromUnicodeSubstitute, &kQuestionMark, nullptr, nullptr, &err);
  char* target = back.data();
  const auto* source = reinterpret_cast<const UChar*>(units.data());
  ucnv_fromUnicode(conv, &target, target + back.size(), &source, source + units.size(), from.data(),
                   true, &err);
  if (U_FAILURE(err)) {
    return false;
  }
  bytes.assign(units.size(), std::string());
  const auto encoded = static_cast<std::size_t>(target - back.data());
  for (std::size_t k = 0; k < encoded; ++k) {
    const auto j = static_cast<std::size_t>(from[k]);
    if (from[k] >= 0 && j < units.size()) {
      bytes[j] += back[k];
    }
  }
  return true;
}

}  // namespace cp936_system
}  // namespace quivella
