// The code page 936 conversions, built on the system's own conversion (platform/cp936_system.h):
// where a text ends, what stands for what cannot be converted, and a table read off the system's
// conversion once that decodes long texts of well-formed characters quickly.
#include "platform/cp936.h"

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

#include "platform/cp936_system.h"
#include "platform/memory.h"

namespace quivella {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

// The largest length the systems' 32-bit conversions take; a text that runs on past it converts
// to nothing.
constexpr std::size_t kMaxConversionLength = INT32_MAX;

// Gives size as one of the conversions' 32-bit lengths, or nothing when it does not fit in one.
std::optional<int32_t> ConversionLength(std::size_t size) {
  if (size > kMaxConversionLength) {
    return std::nullopt;
  }
  return static_cast<int32_t>(size);
}

// Cuts a text at its first NUL. The search stops one past the largest length: a text with no
// NUL that early is too long to convert either way.
std::string_view UpToNul(std::string_view text) {
  const auto nul = text.substr(0, kMaxConversionLength + 1).find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::u16string_view UpToNul(std::u16string_view units) {
  const auto nul = units.substr(0, kMaxConversionLength + 1).find(u'\0');
  return nul == std::u16string_view::npos ? units : units.substr(0, nul);
}

// Converts bytes (no NUL among them) to UTF-16 units.
std::u16string Decode(std::string_view text) {
  if (text.empty() || !ConversionLength(text.size())) {
    return {};
  }
  return cp936_system::Decode(text);
}

// Appends UTF-16 units (no NUL among them) converted to code page 936 to out, writing
// substitute for each character that has no code page 936 form.
void EncodeAppend(std::u16string_view units, const std::string_view& substitute, Text& out) {
  if (units.empty() || !ConversionLength(units.size())) {
    return;
  }
  cp936_system::EncodeAppend(units, substitute, out);
}

Text Encode(std::u16string_view units, const std::string_view& substitute) {
  Text out;
  EncodeAppend(units, substitute, out);
  return out;
}

// Composes each base character with following non-spacing marks (NFC). A text too long for the
// 32-bit lengths is left as it is, and its encoding then fails.
std::u16string Compose(std::u16string_view units) {
  if (!ConversionLength(units.size())) {
    return std::u16string(units);
  }
  return cp936_system::Compose(units);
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
    // Decode each candidate: it is well-formed when it stands for exactly one unit, not U+FFFD.
    std::u16string unitOf;
    if (!cp936_system::DecodeEach(bytes, width, unitOf)) {
      return;  // every entry stays unknown: the converter decodes everything
    }
    std::u16string wellFormed;
    std::vector<std::size_t> candidates;
    for (std::size_t c = 0; c < unitOf.size(); ++c) {
      if (unitOf[c] != kReplacementChar) {
        wellFormed.push_back(unitOf[c]);
        candidates.push_back(c);
      }
    }
    // Encode the well-formed units back: a unit round-trips when the bytes that came from it are
    // exactly its candidate's.
    std::vector<std::string> back;
    const bool encoded = cp936_system::EncodeEach(wellFormed, back);
    for (std::size_t j = 0; j < wellFormed.size(); ++j) {
      const std::string_view candidate(bytes.data() + candidates[j] * width, width);
      const bool roundTrips = encoded && back[j] == candidate;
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

std::u16string ToUtf16Terminated(std::string_view text) {
  std::u16string units = Decode(UpToNul(text));
  if (!text.empty() && text.front() != '\0') {
    units.push_back(u'\0');
  }
  return units;
}

Text FromUtf16Composed(std::u16string_view units) {
  if (units.empty() || !ConversionLength(units.size())) {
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
  if (bytes.empty() || !ConversionLength(bytes.size())) {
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
