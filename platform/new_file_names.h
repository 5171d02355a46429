// How WriteWholeFile names its new files, shared by each system's files code (private to
// platform/): "." + the final name + kNewFileMark + a random part of six letters or digits.
//
// The mark makes the name one no person would choose, so the clean-up at start never takes a
// user's own ".kjxs.txt.backup" for a leftover.
#pragma once

#include <algorithm>
#include <string_view>

namespace quivella {

inline constexpr std::string_view kNewFileMark = ".quivella-new-";
inline constexpr std::string_view kRandomPart = "XXXXXX";

// True for a random part as a new file's name has it: six ASCII letters or digits, in the
// name's own character type.
template <typename Char>
bool IsRandomPart(std::basic_string_view<Char> part) {
  return part.size() == kRandomPart.size() && std::all_of(part.begin(), part.end(), [](Char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace quivella
