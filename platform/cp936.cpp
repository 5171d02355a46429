// ICU-backed code page 936 conversions. Each thread keeps one opened converter; a conversion
// resets it first, so no state leaks from one call to the next.
#include "platform/cp936.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.h"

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

// The lead bytes of the code page's two-byte characters.
bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// What the converter makes of every byte that stands alone and every lead byte with every trail
// byte, read off it once, so that a long text of well-formed characters is decoded without it.
class DecodeTable {
 public:
  // Bits, so that the kinds of a run of entries can be gathered with "or".
  enum Kind : std::uint16_t {
    kRoundTrip = 0,  // one unit, which the standard conversion writes back as the same bytes
    kOneWay = 1,     // one unit, which comes back as other bytes
    kUnknown = 2,    // not a well-formed character: the converter decides
  };
  struct Entry {
    char16_t unit = 0;
    Kind kind = kUnknown;
  };
  // Packs the unit into the low half of a word and the kind into the high half.
  static std::uint32_t Packed(const Entry& entry) {
    return entry.unit | static_cast<std::uint32_t>(entry.kind) << 16;
  }

  static const DecodeTable& Get() {
    static const DecodeTable table;
    return table;
  }

  // The character a byte below the lead bytes or above them stands for.
  const Entry& Single(unsigned char byte) const { return singles[byte]; }
  const Entry& Pair(unsigned char lead, unsigned char trail) const {
    return pairs[static_cast<std::size_t>(lead - kFirstLead) << 8 | trail];
  }

 private:
  static constexpr unsigned kFirstLead = 0x81;
  static constexpr unsigned kLastLead = 0xFE;

  DecodeTable() : pairs(static_cast<std::size_t>(kLastLead - kFirstLead + 1) << 8) {
    // Every byte that stands alone, and every lead byte with every trail byte, each as a
    // candidate; the converter reads the candidates of a lead byte in one call, and its offsets
    // say which candidate each unit came from. A lead byte at a time keeps the buffers small:
    // a process that converts one short text pays little for the table.
    std::string singleCandidates;
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
      if (!IsLeadByte(static_cast<unsigned char>(byte))) {
        singleCandidates.push_back(static_cast<char>(byte));
      }
    }
    Read(singleCandidates, 1);
    std::string pairCandidates;
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
      pairCandidates.clear();
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail != 0x7F) {
          pairCandidates.push_back(static_cast<char>(lead));
          pairCandidates.push_back(static_cast<char>(trail));
        }
      }
      Read(pairCandidates, 2);
    }
  }

  // Returns the entry candidate's bytes (one or two of them) belong in.
  Entry& EntryOf(std::string_view candidate) {
    const auto first = static_cast<unsigned char>(candidate[0]);
    return candidate.size() == 1 ? singles[first]
                                 : pairs[static_cast<std::size_t>(first - kFirstLead) << 8 |
                                          static_cast<unsigned char>(candidate[1])];
  }

  // Fills the entries of candidates, each width bytes long, laid end to end in bytes.
  void Read(const std::string& bytes, std::size_t width) {
    const std::size_t count = bytes.size() / width;
    // Decode: a candidate is well-formed when exactly one unit, not U+FFFD, came from its start.
    std::u16string units(bytes.size(), u'\0');
    std::vector<int32_t> offsets(bytes.size(), -1);
    UConverter* conv = ThreadConverter();
    UErrorCode err = U_ZERO_ERROR;
    auto* out = reinterpret_cast<UChar*>(units.data());
    const char* in = bytes.data();
    ucnv_toUnicode(conv, &out, out + units.size(), &in, in + bytes.size(), offsets.data(), true,
                   &err);
    if (U_FAILURE(err)) {
      return;  // every entry stays unknown: the converter decodes everything
    }
    std::vector<std::uint8_t> produced(count, 0);
    std::vector<char16_t> unitOf(count, 0);
    const auto written = static_cast<std::size_t>(out - reinterpret_cast<UChar*>(units.data()));
    for (std::size_t k = 0; k < written; ++k) {
      const auto offset = static_cast<std::size_t>(offsets[k]);
      if (offsets[k] < 0 || offset >= bytes.size()) {
        continue;
      }
      const std::size_t candidate = offset / width;
      // A unit from a candidate's second byte means the converter split it: never well-formed.
      produced[candidate] = offset % width == 0 && produced[candidate] == 0 ? 1 : 2;
      unitOf[candidate] = units[k];
    }
    std::u16string wellFormed;
    std::vector<std::size_t> candidates;
    for (std::size_t c = 0; c < count; ++c) {
      if (produced[c] == 1 && unitOf[c] != kReplacementChar) {
        wellFormed.push_back(unitOf[c]);
        candidates.push_back(c);
      }
    }
    // Encode the well-formed units back in one call: a unit round-trips when the bytes that
    // came from it are exactly its candidate's.
    std::string back(wellFormed.size() * 2 + 16, '\0');
    std::vector<int32_t> from(back.size(), -1);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, FromUnicodeSubstitute, &kQuestionMark, nullptr, nullptr, &err);
    char* target = back.data();
    const auto* source = reinterpret_cast<const UChar*>(wellFormed.data());
    ucnv_fromUnicode(conv, &target, target + back.size(), &source, source + wellFormed.size(),
                     from.data(), true, &err);
    const std::size_t encoded = U_SUCCESS(err) ? static_cast<std::size_t>(target - back.data()) : 0;
    std::vector<std::uint8_t> length(wellFormed.size(), 0);
    std::vector<bool> same(wellFormed.size(), true);
    for (std::size_t k = 0; k < encoded; ++k) {
      const auto j = static_cast<std::size_t>(from[k]);
      if (from[k] < 0 || j >= wellFormed.size()) {
        continue;
      }
      const std::size_t at = candidates[j] * width + length[j];
      same[j] = same[j] && length[j] < width && back[k] == bytes[at];
      ++length[j];
    }
    for (std::size_t j = 0; j < wellFormed.size(); ++j) {
      const std::string_view candidate(bytes.data() + candidates[j] * width, width);
      const bool roundTrips = encoded > 0 && same[j] && length[j] == width;
      EntryOf(candidate) = {wellFormed[j], roundTrips ? kRoundTrip : kOneWay};
    }
  }

  std::array<Entry, 256> singles{};
  std::vector<Entry> pairs;
};

#if defined(__SSE2__)
// Tells whether the bytes of block all lie from 0x81 to 0xFE: lead bytes and the trail bytes
// above 0x80, so that from a character's start they are eight two-byte characters.
bool AllLeadRange(__m128i block) {
  const __m128i outside = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\x80')),
                                       _mm_cmpeq_epi8(block, _mm_set1_epi8('\xFF')));
  return _mm_movemask_epi8(block) == 0xFFFF && _mm_movemask_epi8(outside) == 0;
}
#endif

// Decodes text (no NUL among it) through the table, appending the units to out. Returns false
// when the text holds a sequence the table does not know (then out holds nothing useful). The
// units go through a small buffer, so out's memory is written once, never cleared first.
bool DecodeThroughTable(std::string_view text, std::u16string& out, bool& roundTrips) {
  const DecodeTable& table = DecodeTable::Get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  constexpr std::size_t kChunk = 4096;
  char16_t chunk[kChunk];
  // The kinds of all entries read, gathered: whether any was unknown is looked at only at the
  // end, so that the steps take no branch for it.
  std::uint32_t kinds = 0;
  const auto take = [&](const DecodeTable::Entry& entry, std::size_t to) {
    const std::uint32_t packed = DecodeTable::Packed(entry);
    chunk[to] = static_cast<char16_t>(packed);
    kinds |= packed >> 16;
  };
  std::size_t at = 0;
  while (at < size) {
    std::size_t filled = 0;
    while (filled < kChunk && at < size) {
      const unsigned char byte = bytes[at];
#if defined(__SSE2__)
      if (at + 16 <= size && filled + 16 <= kChunk) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        if (byte < 0x80) {
          // ASCII stands for itself: all sixteen bytes widened, as many taken as are ASCII in a
          // row (a byte of 0x80 or above has its top bit set; the bits above the sixteenth are
          // not).
          const __m128i zero = _mm_setzero_si128();
          _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + filled),
                           _mm_unpacklo_epi8(block, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + filled + 8),
                           _mm_unpackhi_epi8(block, zero));
          const auto ascii = static_cast<std::size_t>(
              std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(block)) | 0x10000u));
          at += ascii;
          filled += ascii;
          continue;
        }
        if (AllLeadRange(block)) {
          // Eight two-byte characters: their look-ups do not wait on one another.
          for (std::size_t k = 0; k < 8; ++k) {
            take(table.Pair(bytes[at + 2 * k], bytes[at + 2 * k + 1]), filled + k);
          }
          at += 16;
          filled += 8;
          continue;
        }
      }
#endif
      if (byte < 0x80) {  // ASCII stands for itself
        chunk[filled++] = static_cast<char16_t>(byte);
        ++at;
        continue;
      }
      if (!IsLeadByte(byte)) {
        take(table.Single(byte), filled++);
        ++at;
        continue;
      }
      if (at + 1 == size) {
        return false;  // a lead byte cut off by the end of the text
      }
      take(table.Pair(byte, bytes[at + 1]), filled++);
      at += 2;
      // Chinese text is mostly two-byte characters in a row: take the next one with this one,
      // which shortens the chain of dependent steps.
      if (at + 1 < size && IsLeadByte(bytes[at]) && filled < kChunk) {
        take(table.Pair(bytes[at], bytes[at + 1]), filled++);
        at += 2;
      }
    }
    out.append(chunk, filled);
  }
  if ((kinds & DecodeTable::kUnknown) != 0) {
    return false;
  }
  roundTrips = (kinds & DecodeTable::kOneWay) == 0;
  return true;
}

}  // namespace

void ProbeConverter(const char* name) { OpenConverter(name); }

std::u16string ToUtf16Terminated(std::string_view text) {
  std::u16string units = Decode(UpToNul(text));
  if (!text.empty() && text.front() != '\0') {
    units.push_back(u'\0');
  }
  return units;
}

Text FromUtf16Composed(std::u16string_view units) {
  if (units.empty() || !IcuLength(units.size())) {
    return {};
  }
  // Composition comes first; a NUL unit becomes a NUL byte and ends the text there.
  const std::u16string composed = Compose(units);
  std::u16string_view view(composed);
  return Encode(UpToNul(view), kQuestionMark);
}

DecodedText ToUtf16TerminatedChecked(std::string_view text) {
  DecodedText decoded;
  const std::string_view bytes = UpToNul(text);
  if (bytes.empty() || !IcuLength(bytes.size())) {
    decoded.roundTrips = bytes.empty();  // nothing converts back to nothing
    decoded.units = ToUtf16Terminated(text);
    return decoded;
  }
  // ASCII below 0x80 must stand for itself for the fast path's shortcut; the table confirms it.
  static const bool asciiIsItself = [] {
    for (unsigned byte = 1; byte < 0x80; ++byte) {
      const DecodeTable::Entry& entry = DecodeTable::Get().Single(static_cast<unsigned char>(byte));
      if (entry.kind != DecodeTable::kRoundTrip || entry.unit != byte) {
        return false;
      }
    }
    return true;
  }();
  if (asciiIsItself && bytes.size() <= UINT32_MAX) {
    ReserveLarge(decoded.units, bytes.size() + 1);  // a unit per byte at most, and the terminator
    if (DecodeThroughTable(bytes, decoded.units, decoded.roundTrips)) {
      decoded.units.push_back(u'\0');
      return decoded;
    }
    decoded.units.clear();
  }
  // The converter, and the conversion back, decide.
  decoded.units = ToUtf16Terminated(text);
  const std::u16string_view body(decoded.units.data(),
                                 decoded.units.empty() ? 0 : decoded.units.size() - 1);
  decoded.roundTrips = bytes.size() <= UINT32_MAX && FromUtf16WithQuestionMarks(body) == bytes;
  if (decoded.roundTrips) {
    // Each unit must have come from one character, two bytes long when it starts with a lead
    // byte.
    std::size_t at = 0;
    for (std::size_t unit = 0; unit < body.size() && at < bytes.size(); ++unit) {
      at += IsLeadByte(static_cast<unsigned char>(bytes[at])) ? 2u : 1u;
    }
    decoded.roundTrips = at == bytes.size();
  }
  return decoded;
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

std::u16string ToUtf16Unterminated(std::string_view text) { return Decode(UpToNul(text)); }

Text FromUtf16WithQuestionMarks(std::u16string_view units) {
  return Encode(UpToNul(units), kQuestionMark);
}

void AppendFromUtf16WithQuestionMarks(std::u16string_view units, Text& out) {
  EncodeAppend(UpToNul(units), kQuestionMark, out);
}

Text FromUtf16WithPrivateUse(std::u16string_view units) {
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
