// The unit-to-byte map of a converted subject.
#include "search/unit_byte_map.h"

#include "platform/cp936.h"

namespace quivella {
namespace {

// Tells how many bytes the character starting with byte b takes.
std::size_t CharacterWidth(char b) {
  const auto u = static_cast<unsigned char>(b);
  return u >= 0x81 && u <= 0xFE ? 2 : 1;
}

}  // namespace

UnitByteMap::UnitByteMap(std::string_view bytes, std::u16string_view units) {
  if (bytes.size() > UINT32_MAX || StandardFromUtf16(units) != bytes) {
    return;
  }
  checkpoints_.reserve(units.size() / kStride + 1);
  std::size_t at = 0;
  for (std::size_t unit = 0; unit < units.size(); ++unit) {
    if (unit % kStride == 0) {
      checkpoints_.push_back(static_cast<std::uint32_t>(at));
    }
    at += CharacterWidth(bytes[at]);
  }
  exact_ = at == bytes.size();
  unitCount_ = units.size();
  byteCount_ = bytes.size();
}

std::u16string UnitByteMap::Convert(std::string_view text, UnitByteMap& map) {
  map = UnitByteMap();
  bool roundTrips = false;
  std::u16string units = ToUtf16Mapped(text, roundTrips, kStride, map.checkpoints_);
  if (roundTrips) {
    map.exact_ = true;
    map.unitCount_ = units.empty() ? 0 : units.size() - 1;
    map.byteCount_ = text.substr(0, text.find('\0')).size();
  }
  return units;
}

std::size_t UnitByteMap::ByteOffset(std::string_view bytes, std::size_t unit) const {
  if (unit >= unitCount_) {
    return byteCount_;  // the end of the mapped bytes, whatever follows them
  }
  const std::size_t checkpoint = unit / kStride;
  std::size_t at = checkpoints_[checkpoint];
  for (std::size_t u = checkpoint * kStride; u < unit; ++u) {
    at += CharacterWidth(bytes[at]);
  }
  return at;
}

}  // namespace quivella
