// Required literals of a syntax tree, and the literal search.
//
// RequiredLiteral walks the tree once. Each node reports whether it matches exactly one literal
// run (zero-width nodes match the empty run, which joins their neighbours: every match of a\bb
// holds "ab") and the best run that every match of it holds. A sequence joins the exact runs of
// neighbouring items; a repeat of at least one iteration keeps its atom's runs; alternatives,
// optional atoms, classes and back-references promise nothing.
#include "regex/regex_literal.h"

#include <algorithm>
#include <map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "regex/regex_compiler.h"

namespace quivella::regex {
namespace {

// The longest literal a repeat is unrolled into: (?:ab){1000} promises "abab...", but a run far
// longer than any needle that pays is only work.
constexpr std::size_t kMaxLiteralLength = 64;

// The most units a position may hold and still serve as an anchor of the vector search.
constexpr std::size_t kMaxAnchorUnits = 4;

// Tells whether unit has no other case in the Unicode data PCRE2 folds by: the blocks of CJK
// ideographs, kana, CJK symbols and Hangul syllables, and ASCII outside the letters. Every other
// unit is asked of the matcher.
bool IsUncased(char16_t unit) {
  if (unit < 0x80) {
    return !((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'));
  }
  return (unit >= 0x3000 && unit <= 0x9FFF) || (unit >= 0xAC00 && unit <= 0xD7A3) ||
         (unit >= 0xF900 && unit <= 0xFAFF);
}

// Returns every UTF-16 unit once, in order: the subject MatchingUnits runs a literal over.
const std::u16string& AllUnits() {
  static const std::u16string units = [] {
    std::u16string all(0x10000, u'\0');
    for (std::size_t i = 0; i < all.size(); ++i) {
      all[i] = static_cast<char16_t>(i);
    }
    return all;
  }();
  return units;
}

// Asks the matcher which units the literal unit matches caselessly; nothing when it cannot tell.
std::optional<UnitClass> CaselessUnits(char16_t unit) {
  ParsedPattern parsed;
  parsed.root.kind = NodeKind::kLiteral;
  parsed.root.unit = unit;
  const CompileOutcome compiled = CompileParsed(parsed, CompileOptions{true, false, true});
  MatchList matches;
  if (!compiled.pattern ||
      compiled.pattern->FindAll(AllUnits(), /*global=*/true, matches) != MatchStatus::kOk) {
    return std::nullopt;  // e.g. the search ran out of its time on a machine that stalled
  }
  UnitClass units;
  for (int i = 0; i < matches.Count(); ++i) {
    units.push_back(static_cast<char16_t>(matches.Start(i, 0)));
  }
  if (std::find(units.begin(), units.end(), unit) == units.end()) {
    units.push_back(unit);
    std::sort(units.begin(), units.end());
  }
  return units;
}

struct Info {
  std::optional<Literal> exact;  // the node matches exactly this run (maybe empty)
  std::optional<Literal> best;   // a non-empty run every match holds
};

// Tells whether run a is a better needle than b: longer, then with fewer units to compare.
bool Better(const Literal& a, const Literal& b) {
  if (a.positions.size() != b.positions.size()) {
    return a.positions.size() > b.positions.size();
  }
  auto width = [](const Literal& l) {
    std::size_t n = 0;
    for (const UnitClass& c : l.positions) {
      n += c.size();
    }
    return n;
  };
  return width(a) < width(b);
}

// Keeps candidate in best when it is a better non-empty run.
void Consider(const std::optional<Literal>& candidate, std::optional<Literal>& best) {
  if (candidate && !candidate->positions.empty() && (!best || Better(*candidate, *best))) {
    best = candidate;
  }
}

// Returns run repeated times times, or nullopt when that grows past kMaxLiteralLength.
std::optional<Literal> Repeated(const Literal& run, int times) {
  if (run.positions.size() * static_cast<std::size_t>(times) > kMaxLiteralLength) {
    return std::nullopt;
  }
  Literal out;
  for (int i = 0; i < times; ++i) {
    out.positions.insert(out.positions.end(), run.positions.begin(), run.positions.end());
  }
  return out;
}

Info Analyse(const Node& node, bool ignoreCase) {
  Info info;
  switch (node.kind) {
    case NodeKind::kEmpty:
    case NodeKind::kLineStart:
    case NodeKind::kLineEnd:
    case NodeKind::kWordBoundary:
    case NodeKind::kNotWordBoundary:
    case NodeKind::kLookahead:
      info.exact = Literal{};  // zero width: the neighbours stay adjacent
      return info;
    case NodeKind::kLiteral:
      // A letter whose other cases are not known promises nothing.
      if (std::optional<UnitClass> units = MatchingUnits(node.unit, ignoreCase)) {
        info.exact = Literal{{std::move(*units)}};
        info.best = info.exact;
      }
      return info;
    case NodeKind::kAnyButNewline:
    case NodeKind::kSet:
    case NodeKind::kBackReference:
    case NodeKind::kAlternation:
      return info;
    case NodeKind::kCapture:
    case NodeKind::kGroup:
      return Analyse(node.children.front(), ignoreCase);
    case NodeKind::kRepeat: {
      if (node.max == 0) {
        info.exact = Literal{};
        return info;
      }
      if (node.min == 0) {
        return info;
      }
      const Info child = Analyse(node.children.front(), ignoreCase);
      info.best = child.best;
      if (child.exact) {
        const std::optional<Literal> unrolled = Repeated(*child.exact, node.min);
        Consider(unrolled, info.best);
        if (node.min == node.max) {
          info.exact = unrolled;
        }
      }
      return info;
    }
    case NodeKind::kConcat: {
      Literal run;
      bool allExact = true;
      for (const Node& child : node.children) {
        const Info item = Analyse(child, ignoreCase);
        if (item.exact && run.positions.size() + item.exact->positions.size() <= kMaxLiteralLength) {
          run.positions.insert(run.positions.end(), item.exact->positions.begin(),
                               item.exact->positions.end());
          continue;
        }
        Consider(run, info.best);
        Consider(item.best, info.best);
        run = Literal{};
        allExact = false;
      }
      Consider(run, info.best);
      if (allExact) {
        info.exact = std::move(run);
      }
      return info;
    }
  }
  return info;
}

// Returns how rare a match of position is likely to be in a bank, higher for rarer: units at or
// above U+0080 score above ASCII, and each unit the position takes lowers the score; -1 for a
// position too wide to anchor a scan.
int Rarity(const UnitClass& position) {
  if (position.size() > kMaxAnchorUnits) {
    return -1;
  }
  const bool wide = std::all_of(position.begin(), position.end(), [](char16_t u) { return u >= 0x80; });
  return (wide ? 4 : 2) - static_cast<int>(position.size());
}

bool Holds(const UnitClass& position, char16_t unit) {
  return std::find(position.begin(), position.end(), unit) != position.end();
}

// Tells whether literal stands at units[at...].
bool StandsAt(std::u16string_view units, const Literal& literal, std::size_t at) {
  if (at + literal.positions.size() > units.size()) {
    return false;
  }
  for (std::size_t k = 0; k < literal.positions.size(); ++k) {
    if (!Holds(literal.positions[k], units[at + k])) {
      return false;
    }
  }
  return true;
}

#if defined(__SSE2__)
// The units of one anchor position, each in every lane of a vector.
struct Wanted {
  __m128i units[kMaxAnchorUnits];
  std::size_t count;
};

Wanted Broadcast(const UnitClass& position) {
  Wanted wanted{};
  wanted.count = std::min(position.size(), kMaxAnchorUnits);
  for (std::size_t k = 0; k < wanted.count; ++k) {
    wanted.units[k] = _mm_set1_epi16(static_cast<short>(position[k]));
  }
  return wanted;
}

// Compares eight units with the wanted ones; a lane is all ones where one of them stands.
__m128i Equal(__m128i block, const Wanted& wanted) {
  __m128i any = _mm_cmpeq_epi16(block, wanted.units[0]);
  for (std::size_t k = 1; k < wanted.count; ++k) {
    any = _mm_or_si128(any, _mm_cmpeq_epi16(block, wanted.units[k]));
  }
  return any;
}
#endif

}  // namespace

std::optional<UnitClass> MatchingUnits(char16_t unit, bool ignoreCase) {
  if (!ignoreCase || IsUncased(unit)) {
    return UnitClass{unit};
  }
  thread_local std::map<char16_t, UnitClass> known;
  auto it = known.find(unit);
  if (it == known.end()) {
    std::optional<UnitClass> units = CaselessUnits(unit);
    if (!units) {
      return std::nullopt;  // not kept: the next query asks again
    }
    it = known.emplace(unit, std::move(*units)).first;
  }
  return it->second;
}

std::optional<Literal> RequiredLiteral(const Node& node, bool ignoreCase) {
  Info info = Analyse(node, ignoreCase);
  Consider(info.exact, info.best);
  return info.best;
}

bool CanMatchLineFeed(const Node& node) {
  switch (node.kind) {
    case NodeKind::kLiteral:
      return node.unit == u'\n';
    case NodeKind::kSet:
      return node.negated != node.set.Contains(u'\n');
    default:
      return std::any_of(node.children.begin(), node.children.end(),
                         [](const Node& child) { return CanMatchLineFeed(child); });
  }
}

std::size_t FindLiteral(std::u16string_view units, const Literal& literal, std::size_t from) {
  const std::size_t length = literal.positions.size();
  if (length == 0 || units.size() < length) {
    return std::u16string_view::npos;
  }
  // The anchor: the rarest position, and the one after it when there is one, compared together.
  std::size_t anchor = 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (Rarity(literal.positions[k]) > Rarity(literal.positions[anchor])) {
      anchor = k;
    }
  }
  if (anchor + 1 == length && length > 1) {
    --anchor;
  }
  const std::size_t last = units.size() - length;  // the last place the literal can start
  std::size_t at = from;
#if defined(__SSE2__)
  const UnitClass& first = literal.positions[anchor];
  const bool paired = anchor + 1 < length;
  const UnitClass& second = literal.positions[paired ? anchor + 1 : anchor];
  if (first.size() <= kMaxAnchorUnits && second.size() <= kMaxAnchorUnits) {
    const auto wantFirst = Broadcast(first);
    const auto wantSecond = Broadcast(second);
    const char16_t* base = units.data() + anchor;
    // Eight places at a time, while the units the anchors read stay inside the subject.
    while (at + 8 <= last + 1) {
      __m128i hit = Equal(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at)), wantFirst);
      if (paired) {
        hit = _mm_and_si128(
            hit, Equal(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + 1)), wantSecond));
      }
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      while (mask != 0) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        if (StandsAt(units, literal, place)) {
          return place;
        }
        mask &= mask - 1;
        mask &= mask - 1;  // each unit sets two bits
      }
      at += 8;
    }
  }
#endif
  for (; at <= last; ++at) {
    if (StandsAt(units, literal, at)) {
      return at;
    }
  }
  return std::u16string_view::npos;
}

}  // namespace quivella::regex
