// Required literals of a syntax tree, and the literal search.
//
// RequiredLiteral walks the tree once. Each node reports whether it matches exactly one literal
// run (zero-width nodes match the empty run, which joins their neighbours: every match of a\bb
// holds "ab") and the best run that every match of it holds. A sequence joins the exact runs of
// neighbouring items; a repeat of at least one iteration keeps its atom's runs; alternatives,
// optional atoms, classes and back-references promise nothing.
//
// FindLiteral compares an anchor of one or two positions of the literal at 8, 16 or 32 places
// per vector, on the widest instruction set the processor has (chosen once, at the first search),
// and the whole literal only where the anchor stands. Callers restart it after every hit, often
// a few dozen units further on, so the work before the first vector step is kept small.
#include "regex/regex_literal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The wider paths are compiled for their instruction sets alone and chosen at run time, so the
// program still runs on every x86-64 processor.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QUIVELLA_SCAN_X86 1
#include <immintrin.h>
#else
#define QUIVELLA_SCAN_X86 0
#endif

#include "regex/regex_compiler.h"
#include "regex/regex_literal_scan.h"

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
inline int Rarity(const UnitClass& position) {
  const std::size_t size = position.size();
  if (size > kMaxAnchorUnits) {
    return -1;
  }
  bool wide = true;
  for (const char16_t unit : position) {
    wide = wide && unit >= 0x80;
  }
  return (wide ? 4 : 2) - static_cast<int>(size);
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

// How FindLiteral looks for a literal: one or two neighbouring positions of it, the anchor, are
// compared at many places at once, and only where they stand is the whole literal compared.
struct Scan {
  std::u16string_view units;
  const Literal* literal;
  std::size_t from;    // the first place to look at
  std::size_t end;     // one past the last place the literal can start
  std::size_t offset;  // where the anchor stands in the literal
  // The units of the anchor's positions, each repeated to fill 1, 2 or 4 slots, and how many
  // slots each fills; the second fills none when the anchor is one position.
  char16_t first[kMaxAnchorUnits];
  char16_t second[kMaxAnchorUnits];
  std::size_t firstSlots;
  std::size_t secondSlots;
  bool whole;  // the anchor is the whole literal, so a place where it stands is a hit
};

// Returns the first place at or after scan.from that holds the literal, or npos, one place at a
// time: the path of a literal with no position narrow enough to anchor on, and of short subjects.
std::size_t ScanScalar(const Scan& scan, std::size_t at) {
  for (; at < scan.end; ++at) {
    if (StandsAt(scan.units, *scan.literal, at)) {
      return at;
    }
  }
  return std::u16string_view::npos;
}

// Returns the first place among the set bits of mask that holds the literal, or npos. Each place
// sets kBits bits of mask, the lowest for place at.
template <int kBits>
std::size_t FirstStanding(const Scan& scan, std::size_t at, std::uint64_t mask) {
  while (mask != 0) {
    const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(mask)) / kBits;
    if (scan.whole || StandsAt(scan.units, *scan.literal, place)) {
      return place;
    }
    for (int k = 0; k < kBits; ++k) {
      mask &= mask - 1;
    }
  }
  return std::u16string_view::npos;
}

// Each vector path below is a class template over the slots of the anchor's two positions, so
// that the anchor's units stay in registers and the comparisons unroll. A step compares four
// vectors; then single vectors; the last places are compared by one vector that ends with them
// (reading again places already passed, whose hits are dropped), or one at a time when the
// subject is shorter than a vector.

#if defined(__SSE2__)
template <std::size_t kSlots>
__m128i Equal128(__m128i block, const __m128i* wanted) {
  __m128i any = _mm_cmpeq_epi16(block, wanted[0]);
  for (std::size_t k = 1; k < kSlots; ++k) {
    any = _mm_or_si128(any, _mm_cmpeq_epi16(block, wanted[k]));
  }
  return any;
}

template <std::size_t kFirst, std::size_t kSecond>
struct Sse2 {
  // Returns a vector whose lane k is all ones where the anchor stands at place k from at.
  static __m128i Hits(const char16_t* at, const __m128i* first, const __m128i* second) {
    __m128i hits = Equal128<kFirst>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), first);
    if constexpr (kSecond > 0) {
      hits = _mm_and_si128(
          hits, Equal128<kSecond>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), second));
    }
    return hits;
  }

  static std::uint64_t Mask(__m128i hits) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
  }

  static std::size_t Run(const Scan& scan) {
    constexpr std::size_t kWidth = 8;
    __m128i first[kFirst];
    __m128i second[kSecond > 0 ? kSecond : 1];
    for (std::size_t k = 0; k < kFirst; ++k) {
      first[k] = _mm_set1_epi16(static_cast<short>(scan.first[k]));
    }
    for (std::size_t k = 0; k < kSecond; ++k) {
      second[k] = _mm_set1_epi16(static_cast<short>(scan.second[k]));
    }
    const char16_t* base = scan.units.data() + scan.offset;
    std::size_t at = scan.from;
    for (; scan.end - at >= 4 * kWidth; at += 4 * kWidth) {
      const __m128i h0 = Hits(base + at, first, second);
      const __m128i h1 = Hits(base + at + kWidth, first, second);
      const __m128i h2 = Hits(base + at + 2 * kWidth, first, second);
      const __m128i h3 = Hits(base + at + 3 * kWidth, first, second);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
        const std::uint64_t mask = Mask(h0) | Mask(h1) << 16 | Mask(h2) << 32 | Mask(h3) << 48;
        const std::size_t place = FirstStanding<2>(scan, at, mask);
        if (place != std::u16string_view::npos) {
          return place;
        }
      }
    }
    for (; scan.end - at >= kWidth; at += kWidth) {
      const std::size_t place = FirstStanding<2>(scan, at, Mask(Hits(base + at, first, second)));
      if (place != std::u16string_view::npos) {
        return place;
      }
    }
    if (at == scan.end || scan.end < kWidth) {
      return ScanScalar(scan, at);
    }
    const std::size_t start = scan.end - kWidth;
    return FirstStanding<2>(scan, at, Mask(Hits(base + start, first, second)) >> (2 * (at - start)));
  }
};
#endif

#if QUIVELLA_SCAN_X86
template <std::size_t kSlots>
[[gnu::target("avx2")]] inline __m256i Equal256(__m256i block, const __m256i* wanted) {
  __m256i any = _mm256_cmpeq_epi16(block, wanted[0]);
  for (std::size_t k = 1; k < kSlots; ++k) {
    any = _mm256_or_si256(any, _mm256_cmpeq_epi16(block, wanted[k]));
  }
  return any;
}

template <std::size_t kFirst, std::size_t kSecond>
struct Avx2 {
  // Returns a vector whose lane k is all ones where the anchor stands at place k from at.
  [[gnu::target("avx2")]] static __m256i Hits(const char16_t* at, const __m256i* first,
                                              const __m256i* second) {
    __m256i hits =
        Equal256<kFirst>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), first);
    if constexpr (kSecond > 0) {
      hits = _mm256_and_si256(
          hits,
          Equal256<kSecond>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), second));
    }
    return hits;
  }

  [[gnu::target("avx2")]] static std::uint64_t Mask(__m256i hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
  }

  [[gnu::target("avx2")]] static std::size_t Run(const Scan& scan) {
    constexpr std::size_t kWidth = 16;
    __m256i first[kFirst];
    __m256i second[kSecond > 0 ? kSecond : 1];
    for (std::size_t k = 0; k < kFirst; ++k) {
      first[k] = _mm256_set1_epi16(static_cast<short>(scan.first[k]));
    }
    for (std::size_t k = 0; k < kSecond; ++k) {
      second[k] = _mm256_set1_epi16(static_cast<short>(scan.second[k]));
    }
    const char16_t* base = scan.units.data() + scan.offset;
    std::size_t at = scan.from;
    for (; scan.end - at >= 4 * kWidth; at += 4 * kWidth) {
      const __m256i h0 = Hits(base + at, first, second);
      const __m256i h1 = Hits(base + at + kWidth, first, second);
      const __m256i h2 = Hits(base + at + 2 * kWidth, first, second);
      const __m256i h3 = Hits(base + at + 3 * kWidth, first, second);
      if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3))) !=
          0) {
        std::size_t place = FirstStanding<2>(scan, at, Mask(h0) | Mask(h1) << 32);
        if (place == std::u16string_view::npos) {
          place = FirstStanding<2>(scan, at + 2 * kWidth, Mask(h2) | Mask(h3) << 32);
        }
        if (place != std::u16string_view::npos) {
          return place;
        }
      }
    }
    for (; scan.end - at >= kWidth; at += kWidth) {
      const std::size_t place = FirstStanding<2>(scan, at, Mask(Hits(base + at, first, second)));
      if (place != std::u16string_view::npos) {
        return place;
      }
    }
    if (at == scan.end || scan.end < kWidth) {
      return ScanScalar(scan, at);
    }
    const std::size_t start = scan.end - kWidth;
    return FirstStanding<2>(scan, at, Mask(Hits(base + start, first, second)) >> (2 * (at - start)));
  }
};

template <std::size_t kSlots>
[[gnu::target("avx512bw")]] inline std::uint32_t Equal512(__m512i block, const __m512i* wanted) {
  std::uint32_t any = _mm512_cmpeq_epi16_mask(block, wanted[0]);
  for (std::size_t k = 1; k < kSlots; ++k) {
    any |= _mm512_cmpeq_epi16_mask(block, wanted[k]);
  }
  return any;
}

template <std::size_t kFirst, std::size_t kSecond>
struct Avx512 {
  // Returns a mask whose bit k is set where the anchor stands at place k from at.
  [[gnu::target("avx512bw")]] static std::uint64_t Hits(const char16_t* at, const __m512i* first,
                                                        const __m512i* second) {
    std::uint32_t hits = Equal512<kFirst>(_mm512_loadu_si512(at), first);
    if constexpr (kSecond > 0) {
      hits &= Equal512<kSecond>(_mm512_loadu_si512(at + 1), second);
    }
    return hits;
  }

  [[gnu::target("avx512bw")]] static std::size_t Run(const Scan& scan) {
    constexpr std::size_t kWidth = 32;
    __m512i first[kFirst];
    __m512i second[kSecond > 0 ? kSecond : 1];
    for (std::size_t k = 0; k < kFirst; ++k) {
      first[k] = _mm512_set1_epi16(static_cast<short>(scan.first[k]));
    }
    for (std::size_t k = 0; k < kSecond; ++k) {
      second[k] = _mm512_set1_epi16(static_cast<short>(scan.second[k]));
    }
    const char16_t* base = scan.units.data() + scan.offset;
    std::size_t at = scan.from;
    for (; scan.end - at >= 4 * kWidth; at += 4 * kWidth) {
      const std::uint64_t low =
          Hits(base + at, first, second) | Hits(base + at + kWidth, first, second) << 32;
      const std::uint64_t high = Hits(base + at + 2 * kWidth, first, second) |
                                 Hits(base + at + 3 * kWidth, first, second) << 32;
      if ((low | high) != 0) {
        std::size_t place = FirstStanding<1>(scan, at, low);
        if (place == std::u16string_view::npos) {
          place = FirstStanding<1>(scan, at + 2 * kWidth, high);
        }
        if (place != std::u16string_view::npos) {
          return place;
        }
      }
    }
    for (; scan.end - at >= kWidth; at += kWidth) {
      const std::size_t place = FirstStanding<1>(scan, at, Hits(base + at, first, second));
      if (place != std::u16string_view::npos) {
        return place;
      }
    }
    if (at == scan.end || scan.end < kWidth) {
      return ScanScalar(scan, at);
    }
    const std::size_t start = scan.end - kWidth;
    return FirstStanding<1>(scan, at, Hits(base + start, first, second) >> (at - start));
  }
};
#endif

// One way of scanning for each number of slots of the anchor's positions: [first][second], the
// first filling 1, 2 or 4 slots, the second 0, 1, 2 or 4.
using ScanRun = std::size_t (*)(const Scan&);
using ScanTable = std::array<std::array<ScanRun, 4>, 3>;

template <template <std::size_t, std::size_t> class Path>
constexpr ScanTable MakeScanTable() {
  return {{{Path<1, 0>::Run, Path<1, 1>::Run, Path<1, 2>::Run, Path<1, 4>::Run},
           {Path<2, 0>::Run, Path<2, 1>::Run, Path<2, 2>::Run, Path<2, 4>::Run},
           {Path<4, 0>::Run, Path<4, 1>::Run, Path<4, 2>::Run, Path<4, 4>::Run}}};
}

// Returns the way of scanning for scan's slots from table.
ScanRun Pick(const ScanTable& table, const Scan& scan) {
  const std::size_t first = scan.firstSlots == 4 ? 2 : scan.firstSlots - 1;
  const std::size_t second = scan.secondSlots == 4 ? 3 : scan.secondSlots;
  return table[first][second];
}

// Fills slots with position's units, the last repeated up to 1, 2 or 4 slots; returns how many
// it filled. position holds at most kMaxAnchorUnits units.
std::size_t Fill(const UnitClass& position, char16_t (&slots)[kMaxAnchorUnits]) {
  static_assert(kMaxAnchorUnits == 4, "the scans are made for 1, 2 or 4 slots");
  const std::size_t size = position.size();
  const char16_t* units = position.data();
  slots[0] = units[0];
  slots[1] = units[size > 1 ? 1 : 0];
  slots[2] = units[size > 2 ? 2 : size - 1];
  slots[3] = units[size - 1];
  return size <= 2 ? size : 4;
}

bool Narrow(const UnitClass& position) { return position.size() <= kMaxAnchorUnits; }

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

bool CanScanOn(ScanPath path) {
  switch (path) {
    case ScanPath::kScalar:
      return true;
    case ScanPath::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case ScanPath::kAvx2:
    case ScanPath::kAvx512:
#if QUIVELLA_SCAN_X86
      __builtin_cpu_init();
      return path == ScanPath::kAvx2 ? __builtin_cpu_supports("avx2") != 0
                                     : __builtin_cpu_supports("avx512bw") != 0;
#else
      return false;
#endif
  }
  return false;
}

ScanPath BestScanPath() {
  static const ScanPath best = [] {
    for (const ScanPath path : {ScanPath::kAvx512, ScanPath::kAvx2, ScanPath::kSse2}) {
      if (CanScanOn(path)) {
        return path;
      }
    }
    return ScanPath::kScalar;
  }();
  return best;
}

namespace {

// Returns what FindLiteral returns, found on path, which the processor must have.
std::size_t Find(ScanPath path, std::u16string_view units, const Literal& literal,
                 std::size_t from) {
  const std::size_t length = literal.positions.size();
  if (length == 0 || units.size() < length || from > units.size() - length) {
    return std::u16string_view::npos;
  }
  Scan scan;  // every field is set before a scan reads it
  scan.units = units;
  scan.literal = &literal;
  scan.from = from;
  scan.end = units.size() - length + 1;
  // The anchor: the rarest position, with the one after it when that is narrow enough to compare
  // too, else with the one before it.
  std::size_t anchor = 0;
  int rarity = Rarity(literal.positions[0]);
  for (std::size_t k = 1; k < length; ++k) {
    const int r = Rarity(literal.positions[k]);
    if (r > rarity) {
      anchor = k;
      rarity = r;
    }
  }
  if (rarity < 0 || path == ScanPath::kScalar) {
    return ScanScalar(scan, from);
  }
  std::size_t anchorLength = 1;
  if (anchor + 1 < length && Narrow(literal.positions[anchor + 1])) {
    anchorLength = 2;
  } else if (anchor > 0 && Narrow(literal.positions[anchor - 1])) {
    --anchor;
    anchorLength = 2;
  }
  scan.offset = anchor;
  scan.firstSlots = Fill(literal.positions[anchor], scan.first);
  scan.secondSlots = anchorLength == 2 ? Fill(literal.positions[anchor + 1], scan.second) : 0;
  scan.whole = anchorLength == length;
  switch (path) {
#if QUIVELLA_SCAN_X86
    case ScanPath::kAvx512: {
      static constexpr ScanTable kAvx512Scans = MakeScanTable<Avx512>();
      return Pick(kAvx512Scans, scan)(scan);
    }
    case ScanPath::kAvx2: {
      static constexpr ScanTable kAvx2Scans = MakeScanTable<Avx2>();
      return Pick(kAvx2Scans, scan)(scan);
    }
#endif
#if defined(__SSE2__)
    case ScanPath::kSse2: {
      static constexpr ScanTable kSse2Scans = MakeScanTable<Sse2>();
      return Pick(kSse2Scans, scan)(scan);
    }
#endif
    default:
      return ScanScalar(scan, from);
  }
}

}  // namespace

std::size_t FindLiteralOn(ScanPath path, std::u16string_view units, const Literal& literal,
                          std::size_t from) {
  return Find(std::min(path, BestScanPath()), units, literal, from);  // never a path it lacks
}

std::size_t FindLiteral(std::u16string_view units, const Literal& literal, std::size_t from) {
  return Find(BestScanPath(), units, literal, from);
}

}  // namespace quivella::regex
