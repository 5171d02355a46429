// The converted subject of the regular-expression object.
#include "search/converted_text.h"

#include "platform/cp936.h"

namespace quivella {

std::shared_ptr<ConvertedText> ConvertedText::Make(std::string_view bytes) {
  auto text = std::make_shared<ConvertedText>();
  text->units = ToUtf16Mapped(bytes, text->exact, nullptr);
  return text;
}

void ConvertedText::AppendText(std::size_t begin, std::size_t end, Text& out) const {
  if (begin < end) {
    AppendStandardFromUtf16(Units().substr(begin, end - begin), out);
  }
}

}  // namespace quivella
