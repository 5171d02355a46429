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
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  enum Kind : std::uint8_t {
    kUnknown,    // not a well-formed character: the converter decides
    kRoundTrip,  // one unit, which the standard conversion writes back as the same bytes
    kOneWay,     // one unit, which comes back as other bytes
  };
  struct Entry {
    char16_t unit = 0;
    Kind kind = kUnknown;
  };

  static const DecodeTable& Get() {
    static const DecodeTable table;
    return table;
  }

  // The character a byte below the lead bytes or above them stands for.
  const Entry& Single(unsigned char byte) const { return singles_[byte]; }
  const Entry& Pair(unsigned char lead, unsigned char trail) const {
    return pairs_[static_cast<std::size_t>(lead) << 8 | trail];
  }

 private:
  DecodeTable() : pairs_(0x10000) {
    std::string bytes;  // every candidate character, one after another
    std::vector<std::size_t> slots;  // where each one's entry goes: 0x100 + pair, or a byte
    for (unsigned byte = 1; byte <= 0xFF; ++byte) {
      if (!IsLeadByte(static_cast<unsigned char>(byte))) {
        slots.push_back(byte);
        bytes.push_back(static_cast<char>(byte));
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail != 0x7F) {
          slots.push_back(0x100 + (lead << 8 | trail));
          bytes.push_back(static_cast<char>(lead));
          bytes.push_back(static_cast<char>(trail));
        }
      }
    }
    // Decode them all at once; the offsets tell which character each unit came from.
    std::vector<std::size_t> starts;  // byte offset of each candidate
    for (std::size_t at = 0, k = 0; k < slots.size(); ++k) {
      starts.push_back(at);
      at += slots[k] >= 0x100 ? 2u : 1u;
    }
    const auto units = DecodeWithOffsets(bytes);
    std::vector<int> produced(slots.size(), 0);
    std::vector<char16_t> unitOf(slots.size(), 0);
    std::vector<bool> straddles(slots.size(), false);
    for (const auto& [unit, offset] : units) {
      const auto k = static_cast<std::size_t>(
          std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
      ++produced[k];
      unitOf[k] = unit;
      straddles[k] = straddles[k] || offset != starts[k];
    }
    // Encode the units of the well-formed ones at once, to see which come back as they were.
    std::u16string wellFormed;
    std::vector<std::size_t> wellFormedSlot;
    for (std::size_t k = 0; k < slots.size(); ++k) {
      if (produced[k] == 1 && !straddles[k] && unitOf[k] != kReplacementChar) {
        wellFormed.push_back(unitOf[k]);
        wellFormedSlot.push_back(k);
      }
    }
    const std::vector<std::string> written = EncodeEach(wellFormed);
    for (std::size_t j = 0; j < wellFormed.size(); ++j) {
      const std::size_t k = wellFormedSlot[j];
      const std::string_view original(bytes.data() + starts[k], slots[k] >= 0x100 ? 2 : 1);
      const Entry entry{wellFormed[j], written[j] == original ? kRoundTrip : kOneWay};
      if (slots[k] >= 0x100) {
        pairs_[slots[k] - 0x100] = entry;
      } else {
        singles_[slots[k]] = entry;
      }
    }
  }

  // Decodes bytes with the converter, giving each unit with the offset of the byte it came from.
  static std::vector<std::pair<char16_t, std::size_t>> DecodeWithOffsets(const std::string& bytes) {
    std::u16string target(bytes.size(), u'\0');
    std::vector<int32_t> offsets(bytes.size(), -1);
    UConverter* conv = ThreadConverter();
    UErrorCode err = U_ZERO_ERROR;
    auto* out = reinterpret_cast<UChar*>(target.data());
    const char* in = bytes.data();
    ucnv_toUnicode(conv, &out, out + target.size(), &in, in + bytes.size(), offsets.data(), true,
                   &err);
    std::vector<std::pair<char16_t, std::size_t>> units;
    if (U_FAILURE(err)) {
      return units;  // every entry stays unknown: the converter decodes everything
    }
    const auto count = static_cast<std::size_t>(out - reinterpret_cast<UChar*>(target.data()));
    for (std::size_t k = 0; k < count; ++k) {
      if (offsets[k] >= 0) {
        units.emplace_back(target[k], static_cast<std::size_t>(offsets[k]));
      }
    }
    return units;
  }

  // Encodes units with the standard conversion, giving the bytes each unit became.
  static std::vector<std::string> EncodeEach(const std::u16string& units) {
    std::vector<std::string> written(units.size());
    std::string target(units.size() * 2 + 16, '\0');
    std::vector<int32_t> offsets(target.size(), -1);
    UConverter* conv = ThreadConverter();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, FromUnicodeSubstitute, &kQuestionMark, nullptr, nullptr, &err);
    char* out = target.data();
    const auto* in = reinterpret_cast<const UChar*>(units.data());
    ucnv_fromUnicode(conv, &out, out + target.size(), &in, in + units.size(), offsets.data(), true,
                     &err);
    if (U_FAILURE(err)) {
      return written;  // nothing matches: every well-formed entry counts as one-way
    }
    const auto count = static_cast<std::size_t>(out - target.data());
    for (std::size_t k = 0; k < count; ++k) {
      if (offsets[k] >= 0 && static_cast<std::size_t>(offsets[k]) < written.size()) {
        written[static_cast<std::size_t>(offsets[k])].push_back(target[k]);
      }
    }
    return written;
  }

  std::array<Entry, 256> singles_{};
  std::vector<Entry> pairs_;
};

// Decodes text (no NUL among it) through the table into out, which holds room for a unit per
// byte and one more. Returns the number of units, or nothing when the text holds a sequence the
// table does not know (then out holds nothing useful).
std::optional<std::size_t> DecodeThroughTable(std::string_view text, char16_t* out,
                                              bool& roundTrips, std::size_t stride,
                                              std::vector<std::uint32_t>& unitStarts) {
  const DecodeTable& table = DecodeTable::Get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  bool allRoundTrip = true;
  std::size_t units = 0;
  std::size_t nextStart = 0;  // the next unit whose byte offset is recorded
  for (std::size_t at = 0; at < size; ++units) {
    if (stride != 0 && units == nextStart) {
      unitStarts.push_back(static_cast<std::uint32_t>(at));
      nextStart += stride;
    }
    const unsigned char byte = bytes[at];
    if (byte < 0x80) {  // the common case first: ASCII stands for itself
      out[units] = static_cast<char16_t>(byte);
      ++at;
      continue;
    }
    if (IsLeadByte(byte) && at + 1 == size) {
      return std::nullopt;  // a lead byte cut off by the end of the text
    }
    const DecodeTable::Entry& entry =
        IsLeadByte(byte) ? table.Pair(byte, bytes[at + 1]) : table.Single(byte);
    if (entry.kind == DecodeTable::kUnknown) {
      return std::nullopt;
    }
    allRoundTrip = allRoundTrip && entry.kind == DecodeTable::kRoundTrip;
    out[units] = entry.unit;
    at += IsLeadByte(byte) ? 2u : 1u;
  }
  roundTrips = allRoundTrip;
  return units;
}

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

std::u16string ToUtf16Mapped(std::string_view text, bool& roundTrips, std::size_t stride,
                             std::vector<std::uint32_t>& unitStarts) {
  roundTrips = false;
  unitStarts.clear();
  const std::string_view bytes = UpToNul(text);
  std::u16string units;
  if (bytes.empty() || !IcuLength(bytes.size())) {
    roundTrips = bytes.empty();  // nothing converts back to nothing
    return ToUtf16(text);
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
    units.resize(bytes.size() + 1);
    if (const std::optional<std::size_t> count =
            DecodeThroughTable(bytes, units.data(), roundTrips, stride, unitStarts)) {
      units.resize(*count);
      units.push_back(u'\0');
      if (!roundTrips) {
        unitStarts.clear();
      }
      return units;
    }
    unitStarts.clear();
  }
  // The converter, and the standard conversion back, decide.
  units = ToUtf16(text);
  const std::u16string_view body(units.data(), units.empty() ? 0 : units.size() - 1);
  roundTrips = bytes.size() <= UINT32_MAX && StandardFromUtf16(body) == bytes;
  if (roundTrips) {
    // Each unit came from one character, two bytes long when it starts with a lead byte.
    std::size_t at = 0;
    for (std::size_t unit = 0; unit < body.size() && at < bytes.size(); ++unit) {
      if (stride != 0 && unit % stride == 0) {
        unitStarts.push_back(static_cast<std::uint32_t>(at));
      }
      at += IsLeadByte(static_cast<unsigned char>(bytes[at])) ? 2u : 1u;
    }
    roundTrips = at == bytes.size();
  }
  if (!roundTrips) {
    unitStarts.clear();
  }
  return units;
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
