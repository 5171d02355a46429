// The unit-to-byte map of a converted subject.
#include "search/unit_byte_map.h"

#include <utility>

namespace quivella {

UnitByteMap::UnitByteMap(std::string_view bytes, std::u16string_view units) {
  DecodedText converted = DecodeWithBlocks(bytes);
  blocks_ = std::move(converted.blocks);
  // The units must be the bytes' own conversion (without its terminating unit), and the bytes
  // must hold no NUL.
  const std::u16string_view body(converted.units.data(),
                                 converted.units.empty() ? 0 : converted.units.size() - 1);
  exact_ = converted.roundTrips && body == units && bytes.find('\0') == std::string_view::npos;
  if (!exact_) {
    blocks_.clear();
    return;
  }
  unitCount_ = units.size();
  byteCount_ = bytes.size();
}

std::u16string UnitByteMap::Convert(std::string_view text, UnitByteMap& map) {
  map = UnitByteMap();
  DecodedText converted = DecodeWithBlocks(text);
  std::u16string units = std::move(converted.units);
  map.blocks_ = std::move(converted.blocks);
  if (converted.roundTrips) {
    map.exact_ = true;
    map.unitCount_ = units.empty() ? 0 : units.size() - 1;
    map.byteCount_ = text.substr(0, text.find('\0')).size();
  }
  return units;
}

std::size_t UnitByteMap::ByteOffset(std::size_t unit) const {
  if (unit >= unitCount_) {
    return byteCount_;  // the end of the mapped bytes, whatever follows them
  }
  return ByteOffsetOfUnit(blocks_, unit);
}

}  // namespace quivella
