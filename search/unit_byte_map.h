// Where each UTF-16 unit of a converted code page 936 text starts among the text's bytes.
//
// When a text's bytes convert to UTF-16 and back to exactly the same bytes, every character is
// one unit and one or two bytes (two when its first byte is 0x81 to 0xFE), so the standard
// conversion of any run of units is the run of bytes they came from. A group's text is then a
// slice of the subject's bytes, with no conversion at all. The map holds, for every 64 units,
// where the first starts and which took two bytes, so a unit's byte offset is found at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp936.h"
#include "platform/text.h"

namespace quivella {

class UnitByteMap {
 public:
  // Maps units, the UTF-16 form of bytes (without a terminating unit). The map is inexact, and
  // must not be used, when the bytes do not come back from the units unchanged (or exceed the
  // 4 GiB its offsets can hold).
  UnitByteMap(std::string_view bytes, std::u16string_view units);
  UnitByteMap() = default;

  // Converts text to UTF-16 (as ToUtf16 does, terminating unit included) and maps the units in
  // the same pass, with no conversion back.
  static std::u16string Convert(std::string_view text, UnitByteMap& map);

  bool Exact() const { return roundTrips; }
  // The byte offset at which unit starts, among the bytes the map was made from (the text may
  // run on past them, as a text runs on past its first NUL). A unit at or past the end gives the
  // end of the mapped bytes, never an offset beyond them.
  std::size_t ByteOffset(std::size_t unit) const;

 private:
  bool roundTrips = false;
  std::size_t unitCount = 0;
  std::size_t byteCount = 0;
  std::vector<UnitBlock> blocks;
};

// A code page 936 text with its UTF-16 form and the map between the two: the subject of the
// regular-expression object, shared with the rows of a search that point into it.
struct ConvertedText {
  Text bytes;
  std::u16string units;  // the conversion, with its terminating unit
  UnitByteMap map;

  // Converts bytes into a new object.
  static std::shared_ptr<ConvertedText> Make(Text bytes);
  // The units without the terminating one.
  std::u16string_view Units() const {
    return std::u16string_view(units).substr(0, units.empty() ? 0 : units.size() - 1);
  }
  // Appends what the standard conversion gives for units [begin, end): a slice of the bytes when
  // the map is exact.
  void AppendText(std::size_t begin, std::size_t end, Text& out) const;
};

}  // namespace quivella
