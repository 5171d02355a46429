// The text rules of the bank files, the same on every system: where a file's text ends.
#include "platform/files.h"

namespace quivella {

Text CutAtTextEnd(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1A) {
      return Text(bytes.substr(0, i));
    }
    i += byte >= 0x80 ? 2u : 1u;
  }
  return Text(bytes);
}

std::optional<Text> ReadWholeText(std::string_view path, std::size_t maxBytes) {
  std::optional<Bytes> bytes = ReadWholeFile(path, maxBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return CutAtTextEnd(*bytes);
}

}  // namespace quivella
