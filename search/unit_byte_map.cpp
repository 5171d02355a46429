// The unit-to-byte map of a converted subject.
#include "search/unit_byte_map.h"

#include <bit>
#include <utility>

namespace quivella {

UnitByteMap::UnitByteMap(std::string_view bytes, std::u16string_view units) {
  bool converted = false;
  const std::u16string all = ToUtf16Mapped(bytes, converted, &blocks);
  // The units must be the bytes' own conversion (without its terminating unit), and the bytes
  // must hold no NUL.
  const std::u16string_view body(all.data(), all.empty() ? 0 : all.size() - 1);
  roundTrips = converted && body == units && bytes.find('\0') == std::string_view::npos;
  if (!roundTrips) {
    blocks.clear();
    return;
  }
  unitCount = units.size();
  byteCount = bytes.size();
}

std::u16string UnitByteMap::Convert(std::string_view text, UnitByteMap& map) {
  map = UnitByteMap();
  bool converted = false;
  std::u16string units = ToUtf16Mapped(text, converted, &map.blocks);
  if (converted) {
    map.roundTrips = true;
    map.unitCount = units.empty() ? 0 : units.size() - 1;
    map.byteCount = text.substr(0, text.find('\0')).size();
  }
  return units;
}

std::size_t UnitByteMap::ByteOffset(std::size_t unit) const {
  if (unit >= unitCount) {
    return byteCount;  // the end of the mapped bytes, whatever follows them
  }
  const UnitBlock& block = blocks[unit / kUnitsPerBlock];
  const std::size_t inBlock = unit % kUnitsPerBlock;
  // Each unit before this one in the block took one byte, and one more if it took two.
  const std::uint64_t before = block.twoByteUnits & ((std::uint64_t{1} << inBlock) - 1);
  return block.firstByte + inBlock + static_cast<std::size_t>(std::popcount(before));
}

}  // namespace quivella

namespace quivella {

std::shared_ptr<ConvertedText> ConvertedText::Make(Text bytes) {
  auto text = std::make_shared<ConvertedText>();
  text->bytes = std::move(bytes);
  text->units = UnitByteMap::Convert(text->bytes, text->map);
  return text;
}

void ConvertedText::AppendText(std::size_t begin, std::size_t end, Text& out) const {
  if (begin >= end) {
    return;
  }
  if (map.Exact()) {
    const std::size_t first = map.ByteOffset(begin);
    out.append(bytes, first, map.ByteOffset(end) - first);
    return;
  }
  AppendStandardFromUtf16(Units().substr(begin, end - begin), out);
}

}  // namespace quivella
