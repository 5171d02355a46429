// A code page 936 text as UTF-16 units: the subject of the regular-expression object, shared
// with the rows of the searches that point into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quivella {

struct ConvertedText {
  std::u16string units;  // the conversion, with its terminating unit
  // Whether the standard conversion of the units gives back exactly the bytes they came from:
  // then every unit is one character of one or two bytes, any run of units converts to the run
  // of bytes it came from, and two runs of units are equal, or one begins the other, exactly when
  // their texts are. Bytes that are not valid code page 936 make it false.
  bool exact = false;

  // Converts bytes (up to the first NUL) into a new object.
  static std::shared_ptr<ConvertedText> Make(std::string_view bytes);
  // The units without the terminating one.
  std::u16string_view Units() const {
    return std::u16string_view(units).substr(0, units.empty() ? 0 : units.size() - 1);
  }
  // Appends the standard conversion of units [begin, end) to out.
  void AppendText(std::size_t begin, std::size_t end, Text& out) const;
};

}  // namespace quivella
