// The converted subject of the regular-expression object.
#include "search/converted_text.h"

#include <utility>

#include "platform/cp936.h"

namespace quivella {

std::shared_ptr<ConvertedText> ConvertedText::Make(std::string_view bytes) {
  auto text = std::make_shared<ConvertedText>();
  DecodedText decoded = ToUtf16TerminatedChecked(bytes);
  text->units = std::move(decoded.units);
  // Whether the units convert back to the same bytes; BankIndex builds its question index only
  // when this is true.
  text->exact = decoded.roundTrips;
  return text;
}

void ConvertedText::AppendText(std::size_t begin, std::size_t end, Text& out) const {
  // An empty or reversed range appends nothing, so begin equal to end is allowed.
  if (begin < end) {
    AppendFromUtf16WithQuestionMarks(Units().substr(begin, end - begin), out);
  }
}

}  // namespace quivella
