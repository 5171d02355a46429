// Character sets of the syntax tree and the descriptions of parse errors.
#include "regex/regex_syntax.h"

#include <algorithm>

namespace quivella::regex {

void CharSet::AddRange(char16_t first, char16_t last) {
  // Find the first range that ends at or after first - 1 (it may touch the new one).
  auto it = std::lower_bound(ranges.begin(), ranges.end(), first, [](const Range& r, char16_t u) {
    // The comparison is done in int, so a range that merely touches first, like a..c when first is
    // d, still counts as found and gets merged; the int casts also keep 0xFFFF + 1 from wrapping.
    return static_cast<int>(r.second) + 1 < static_cast<int>(u);
  });
  int lo = first;
  int hi = last;
  auto end = it;
  // Absorbs every range that overlaps or touches the growing lo..hi. Example: with a..c and f..h,
  // adding d..e swallows both and leaves the single range a..h.
  while (end != ranges.end() && static_cast<int>(end->first) <= hi + 1) {
    lo = std::min(lo, static_cast<int>(end->first));
    hi = std::max(hi, static_cast<int>(end->second));
    ++end;
  }
  // Inserting at the erase point keeps the ranges sorted, disjoint and non-adjacent.
  it = ranges.erase(it, end);
  ranges.insert(it, Range(static_cast<char16_t>(lo), static_cast<char16_t>(hi)));
}

// Each range goes through AddRange, so overlaps with this set are merged rather than duplicated.
void CharSet::AddSet(const CharSet& other) {
  for (const Range& r : other.ranges) {
    AddRange(r.first, r.second);
  }
}

void CharSet::Remove(char16_t unit) {
  auto it = std::lower_bound(ranges.begin(), ranges.end(), unit,
                             [](const Range& r, char16_t u) { return r.second < u; });
  // The found range is the first one ending at or after unit; if it starts above unit, unit is not
  // in the set and nothing changes.
  if (it == ranges.end() || it->first > unit) {
    return;
  }
  const Range old = *it;
  it = ranges.erase(it);
  // Splits the old range around unit. The upper part goes in first, then the lower part is
  // inserted before it. Example: removing c from a..e leaves a..b and d..e.
  if (unit < old.second) {
    it = ranges.insert(it, Range(static_cast<char16_t>(unit + 1), old.second));
  }
  if (unit > old.first) {
    ranges.insert(it, Range(old.first, static_cast<char16_t>(unit - 1)));
  }
}

CharSet CharSet::Complement() const {
  CharSet out;
  // next is an int so that after a range ending at 0xFFFF it becomes 0x10000, which is why no
  // trailing range is added then. An empty set yields 0..0xFFFF.
  int next = 0;
  for (const Range& r : ranges) {
    if (r.first > next) {
      out.ranges.emplace_back(static_cast<char16_t>(next), static_cast<char16_t>(r.first - 1));
    }
    next = r.second + 1;
  }
  if (next <= 0xFFFF) {
    out.ranges.emplace_back(static_cast<char16_t>(next), u'\xFFFF');
  }
  return out;
}

bool CharSet::Contains(char16_t unit) const {
  auto it = std::lower_bound(ranges.begin(), ranges.end(), unit,
                             [](const Range& r, char16_t u) { return r.second < u; });
  return it != ranges.end() && it->first <= unit;
}

CharSet DigitSet() {
  CharSet set;
  set.AddRange(u'0', u'9');
  return set;
}

CharSet WordSet() {
  CharSet set;
  set.AddRange(u'0', u'9');
  set.AddRange(u'A', u'Z');
  set.Add(u'_');
  set.AddRange(u'a', u'z');
  return set;
}

CharSet SpaceSet() {
  CharSet set;
  set.AddRange(u'\t', u'\r');  // TAB LF VT FF CR
  set.Add(u' ');
  return set;
}

// Walks the whole tree, so nested groups and back-references inside lookaheads and repeats are
// shifted too.
void ShiftGroups(Node& node, int offset) {
  if (node.kind == NodeKind::kCapture || node.kind == NodeKind::kBackReference) {
    node.group += offset;
  }
  for (Node& child : node.children) {
    ShiftGroups(child, offset);
  }
}

std::string_view Describe(ErrorCode code) {
  switch (code) {
    case ErrorCode::kNone:
      return "no error";
    case ErrorCode::kPatternTooLong:
      return "pattern too long";
    case ErrorCode::kNestingTooDeep:
      return "groups nested too deeply";
    case ErrorCode::kMissingParen:
      return "missing )";
    case ErrorCode::kUnmatchedParen:
      return "unmatched )";
    case ErrorCode::kInvalidGroup:
      return "invalid group";
    case ErrorCode::kUnterminatedClass:
      return "unterminated character class";
    case ErrorCode::kReversedRange:
      return "range out of order in character class";
    case ErrorCode::kNothingToRepeat:
      return "nothing to repeat";
    case ErrorCode::kRepeatOutOfOrder:
      return "repeat counts out of order";
    case ErrorCode::kRepeatTooLarge:
      return "repeat count too large";
    case ErrorCode::kTrailingBackslash:
      return "pattern ends with \\";
    case ErrorCode::kEngineRejected:
      return "pattern too large for the engine";
    case ErrorCode::kEmitterFault:
      return "internal error: the engine refused the translated pattern";
  }
  // Reached only for a value outside the listed enumerators.
  return "unknown error";
}

}  // namespace quivella::regex
