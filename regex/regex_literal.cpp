// Required literals of a syntax tree, and the literal search.
//
// RequiredLiteral walks the tree once. Each node reports whether it matches exactly one literal
// run (zero-width nodes match the empty run, which joins their neighbours: every match of a\bb
// holds "ab") and the best run that every match of it holds. A sequence joins the exact runs of
// neighbouring items; a repeat of at least one iteration keeps its atom's runs; alternatives,
// optional atoms, classes and back-references promise nothing.
//
// FindLiteral compares an anchor of one or two positions of the literal at 16 places per vector
// with AVX2 where the processor has it (chosen once, when the program starts), else at 8 with
// SSE2, and the whole literal only where the anchor stands. Callers restart it after every hit,
// often a few dozen units further on, so the work before the first vector step is kept small.
// A caller that takes nearly every hit asks for them a batch at a time (LiteralFinder::FindMany):
// the same walk, writing every place where the literal stands instead of stopping at the first.
// AVX-512BW, 32 places per vector, ran no faster than AVX2 over a bank, and slower for an anchor
// of two positions, whose second load straddles two cache lines at every vector.
#include "regex/regex_literal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The AVX2 path is compiled for that instruction set alone and chosen at run time, so the program
// still runs on every x86-64 processor.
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
        if (item.exact &&
            run.positions.size() + item.exact->positions.size() <= kMaxLiteralLength) {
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

// How one position of the anchor is compared: a unit; two units that differ in one bit, as most
// letters and their other case do, compared as one once that bit is set in both; or two, three or
// four units, each compared. kNone is the second position of a one-position anchor.
enum class Form { kNone, kOne, kFolded, kTwo, kFour };

// Returns how many vectors of units the comparison of form takes.
constexpr std::size_t Slots(Form form) {
  switch (form) {
    case Form::kNone:
      return 0;
    case Form::kOne:
      return 1;
    case Form::kFolded:
    case Form::kTwo:
      return 2;
    case Form::kFour:
      return 4;
  }
  return 0;
}

// How FindLiteral looks for a literal: one or two neighbouring positions of it, the anchor, are
// compared at many places at once, and only where they stand is the whole literal compared.
struct Scan {
  std::u16string_view units;
  const Literal* literal;
  std::size_t from;    // the first place to look at
  std::size_t end;     // one past the last place the literal can start
  std::size_t offset;  // where the anchor stands in the literal
  // How each position of the anchor is compared, and the units for it: the unit; the bit, then
  // the unit with the bit set; the units, the last repeated to fill four.
  Form firstForm;
  Form secondForm;
  char16_t first[kMaxAnchorUnits];
  char16_t second[kMaxAnchorUnits];
  bool whole;  // the anchor is the whole literal, so a place where it stands is a hit
};

// Returns the first place at or after at that holds the literal, or npos, one place at a time:
// the path of a literal with no position narrow enough to anchor on, and of short subjects.
std::size_t ScanScalar(const Scan& scan, std::size_t at) {
  for (; at < scan.end; ++at) {
    if (StandsAt(scan.units, *scan.literal, at)) {
      return at;
    }
  }
  return std::u16string_view::npos;
}

// Returns the first place among the set bits of mask that holds the whole literal, or npos.
// Each place sets kBits bits of mask, the lowest for place at.
template <int kBits>
std::size_t FirstHolding(const Scan& scan, std::size_t at, std::uint64_t mask) {
  while (mask != 0) {
    const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(mask)) / kBits;
    if (StandsAt(scan.units, *scan.literal, place)) {
      return place;
    }
    for (int k = 0; k < kBits; ++k) {
      mask &= mask - 1;
    }
  }
  return std::u16string_view::npos;
}

// Returns the first place among the set bits of mask where the literal stands, or npos, as
// FirstHolding does; inline where the anchor is the whole literal, which the callers that restart
// the search after every hit mostly look for.
template <int kBits>
[[gnu::always_inline]] inline std::size_t FirstStanding(const Scan& scan, std::size_t at,
                                                        std::uint64_t mask) {
  if (!scan.whole) {
    return FirstHolding<kBits>(scan, at, mask);
  }
  return mask == 0 ? std::u16string_view::npos
                   : at + static_cast<std::size_t>(std::countr_zero(mask)) / kBits;
}

// The places a scan covers at one visit at most: four vectors of SSE2, or two of AVX2.
constexpr std::size_t kPlacesPerVisit = 32;

// Writes every place where the literal stands, visit after visit, into a caller's array: what
// LiteralFinder::FindMany hands back. A visit is a mask of kBits bits per place, the lowest for
// place at. The steps of the scans may visit a few places twice; the places written are kept
// ascending and written once.
struct Collector {
  static constexpr int kBits = 2;

  const Scan* scan;
  std::size_t* places;
  std::size_t count;
  std::size_t room;  // places.size()
  std::size_t next;  // the first place not yet looked at

  // Writes the places of mask from at; returns npos to go on, or, when the array may not hold
  // another visit, the place the next batch starts at.
  [[gnu::always_inline]] std::size_t operator()(std::size_t at, std::uint64_t mask) {
    if (room - count < kPlacesPerVisit) {
      return std::max(at, next);
    }
    if (at < next) {  // places visited before
      mask = next - at >= 64 / kBits ? 0 : mask >> (kBits * (next - at)) << (kBits * (next - at));
    }
    std::size_t* out = places + count;
    if (scan->whole) {
      for (; mask != 0; mask &= mask - 1, mask &= mask - 1) {
        *out++ = at + static_cast<std::size_t>(std::countr_zero(mask)) / kBits;
      }
    } else {
      for (; mask != 0; mask &= mask - 1, mask &= mask - 1) {
        const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(mask)) / kBits;
        if (StandsAt(scan->units, *scan->literal, place)) {
          *out++ = place;
        }
      }
    }
    if (out != places + count) {
      count = static_cast<std::size_t>(out - places);
      next = out[-1] + 1;
    }
    return std::u16string_view::npos;
  }
};

// Returns how many units p stands past the start of its cache line.
std::size_t LineOffset(const char16_t* p) {
  return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p) % 64) / sizeof(char16_t);
}

// Each vector path below is a class template over the forms of the anchor's two positions, so
// that the anchor's units stay in registers and the comparisons unroll. Walk compares four
// vectors a step: the first step where the scan starts, which is all a search that finds a hit
// soon does, and the next ones from the start of a cache line (going back over a few places
// already visited), so that only the anchor's second load straddles two lines. Then single
// vectors, and the last places with one vector that ends with them (its places already visited
// dropped), or one at a time when the subject is shorter than a vector. Each stretch of places
// is handed to a visit as a mask, kBits bits a place; a visit returns npos to go on, and
// anything else ends the walk with that result. Run visits for the first place where the
// literal stands; Collect, for every one.

// Hands the places from at on where the anchor stands to visit, one at a time: the walk of a
// subject shorter than a vector, and of the places after the last vector.
template <class Visit>
[[gnu::always_inline]] inline std::size_t WalkScalar(const Scan& scan, std::size_t at,
                                                     Visit& visit) {
  for (; at < scan.end; ++at) {
    if (StandsAt(scan.units, *scan.literal, at)) {
      const std::size_t result = visit(at, 0b11);
      if (result != std::u16string_view::npos) {
        return result;
      }
    }
  }
  return std::u16string_view::npos;
}

// The visit of Run: the first place of mask that holds the literal, or npos.
struct FirstVisit {
  const Scan* scan;
  [[gnu::always_inline]] std::size_t operator()(std::size_t at, std::uint64_t mask) const {
    return FirstStanding<2>(*scan, at, mask);
  }
};

#if defined(__SSE2__)
template <Form kForm>
__m128i Equal128(__m128i block, const __m128i* wanted) {
  if constexpr (kForm == Form::kOne) {
    return _mm_cmpeq_epi16(block, wanted[0]);
  } else if constexpr (kForm == Form::kFolded) {
    return _mm_cmpeq_epi16(_mm_or_si128(block, wanted[0]), wanted[1]);
  } else {
    __m128i any = _mm_cmpeq_epi16(block, wanted[0]);
    for (std::size_t k = 1; k < Slots(kForm); ++k) {
      any = _mm_or_si128(any, _mm_cmpeq_epi16(block, wanted[k]));
    }
    return any;
  }
}

template <Form kFirst, Form kSecond>
struct Sse2 {
  static constexpr std::size_t kWidth = 8;
  // A step hands its four vectors to one visit, whose mask and whose room in a batch hold
  // kPlacesPerVisit places.
  static_assert(4 * kWidth <= kPlacesPerVisit && 4 * kWidth * Collector::kBits <= 64);

  // Returns a vector whose lane k is all ones where the anchor stands at place k from at.
  static __m128i Hits(const char16_t* at, const __m128i* first, const __m128i* second) {
    __m128i hits = Equal128<kFirst>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), first);
    if constexpr (kSecond != Form::kNone) {
      hits = _mm_and_si128(
          hits,
          Equal128<kSecond>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), second));
    }
    return hits;
  }

  static std::uint64_t Mask(__m128i hits) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
  }

  // Visits the 4 * kWidth places from at where the anchor stands, if any.
  template <class Visit>
  static std::size_t Step(const char16_t* base, std::size_t at, const __m128i* first,
                          const __m128i* second, Visit& visit) {
    const __m128i h0 = Hits(base + at, first, second);
    const __m128i h1 = Hits(base + at + kWidth, first, second);
    const __m128i h2 = Hits(base + at + 2 * kWidth, first, second);
    const __m128i h3 = Hits(base + at + 3 * kWidth, first, second);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0) {
      return std::u16string_view::npos;
    }
    return visit(at, Mask(h0) | Mask(h1) << 16 | Mask(h2) << 32 | Mask(h3) << 48);
  }

  template <class Visit>
  static std::size_t Walk(const Scan& scan, Visit& visit) {
    __m128i first[Slots(kFirst)];
    __m128i second[std::max<std::size_t>(Slots(kSecond), 1)];
    for (std::size_t k = 0; k < Slots(kFirst); ++k) {
      first[k] = _mm_set1_epi16(static_cast<short>(scan.first[k]));
    }
    for (std::size_t k = 0; k < Slots(kSecond); ++k) {
      second[k] = _mm_set1_epi16(static_cast<short>(scan.second[k]));
    }
    const char16_t* base = scan.units.data() + scan.offset;
    std::size_t at = scan.from;
    if (scan.end - at >= 8 * kWidth) {
      const std::size_t result = Step(base, at, first, second, visit);
      if (result != std::u16string_view::npos) {
        return result;
      }
      at += 4 * kWidth - LineOffset(base + at);
    }
    for (; scan.end - at >= 4 * kWidth; at += 4 * kWidth) {
      const std::size_t result = Step(base, at, first, second, visit);
      if (result != std::u16string_view::npos) {
        return result;
      }
    }
    for (; scan.end - at >= kWidth; at += kWidth) {
      const std::uint64_t mask = Mask(Hits(base + at, first, second));
      const std::size_t result = mask != 0 ? visit(at, mask) : std::u16string_view::npos;
      if (result != std::u16string_view::npos) {
        return result;
      }
    }
    if (at == scan.end || scan.end < kWidth) {
      return WalkScalar(scan, at, visit);
    }
    const std::size_t start = scan.end - kWidth;
    const std::uint64_t mask = Mask(Hits(base + start, first, second)) >> (2 * (at - start));
    return mask != 0 ? visit(at, mask) : std::u16string_view::npos;
  }

  static std::size_t Run(const Scan& scan) {
    FirstVisit visit{&scan};
    return Walk(scan, visit);
  }

  static std::size_t Collect(const Scan& scan, Collector& collector) {
    return Walk(scan, collector);
  }
};
#endif

#if QUIVELLA_SCAN_X86
template <Form kForm>
[[gnu::target("avx2")]] inline __m256i Equal256(__m256i block, const __m256i* wanted) {
  if constexpr (kForm == Form::kOne) {
    return _mm256_cmpeq_epi16(block, wanted[0]);
  } else if constexpr (kForm == Form::kFolded) {
    return _mm256_cmpeq_epi16(_mm256_or_si256(block, wanted[0]), wanted[1]);
  } else {
    __m256i any = _mm256_cmpeq_epi16(block, wanted[0]);
    for (std::size_t k = 1; k < Slots(kForm); ++k) {
      any = _mm256_or_si256(any, _mm256_cmpeq_epi16(block, wanted[k]));
    }
    return any;
  }
}

template <Form kFirst, Form kSecond>
struct Avx2 {
  static constexpr std::size_t kWidth = 16;
  // A step hands its four vectors to two visits of two each, whose masks and whose room in a
  // batch hold kPlacesPerVisit places.
  static_assert(2 * kWidth <= kPlacesPerVisit && 2 * kWidth * Collector::kBits <= 64);

  // Returns a vector whose lane k is all ones where the anchor stands at place k from at.
  [[gnu::target("avx2")]] static __m256i Hits(const char16_t* at, const __m256i* first,
                                              const __m256i* second) {
    __m256i hits =
        Equal256<kFirst>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), first);
    if constexpr (kSecond != Form::kNone) {
      hits = _mm256_and_si256(
          hits,
          Equal256<kSecond>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1)), second));
    }
    return hits;
  }

  [[gnu::target("avx2")]] static std::uint64_t Mask(__m256i hits) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
  }

  // Visits the 4 * kWidth places from at where the anchor stands, if any, in two halves.
  template <class Visit>
  [[gnu::target("avx2")]] static std::size_t Step(const char16_t* base, std::size_t at,
                                                  const __m256i* first, const __m256i* second,
                                                  Visit& visit) {
    const __m256i h0 = Hits(base + at, first, second);
    const __m256i h1 = Hits(base + at + kWidth, first, second);
    const __m256i h2 = Hits(base + at + 2 * kWidth, first, second);
    const __m256i h3 = Hits(base + at + 3 * kWidth, first, second);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3))) ==
        0) {
      return std::u16string_view::npos;
    }
    const std::uint64_t low = Mask(h0) | Mask(h1) << 32;
    const std::size_t result = low != 0 ? visit(at, low) : std::u16string_view::npos;
    const std::uint64_t high = Mask(h2) | Mask(h3) << 32;
    return result != std::u16string_view::npos || high == 0 ? result : visit(at + 2 * kWidth, high);
  }

  template <class Visit>
  [[gnu::target("avx2")]] static std::size_t Walk(const Scan& scan, Visit& visit) {
    __m256i first[Slots(kFirst)];
    __m256i second[std::max<std::size_t>(Slots(kSecond), 1)];
    for (std::size_t k = 0; k < Slots(kFirst); ++k) {
      first[k] = _mm256_set1_epi16(static_cast<short>(scan.first[k]));
    }
    for (std::size_t k = 0; k < Slots(kSecond); ++k) {
      second[k] = _mm256_set1_epi16(static_cast<short>(scan.second[k]));
    }
    const char16_t* base = scan.units.data() + scan.offset;
    std::size_t at = scan.from;
    if (scan.end - at >= 8 * kWidth) {
      const std::size_t result = Step(base, at, first, second, visit);
      if (result != std::u16string_view::npos) {
        return result;
      }
      at += 4 * kWidth - LineOffset(base + at);
    }
    for (; scan.end - at >= 4 * kWidth; at += 4 * kWidth) {
      const std::size_t result = Step(base, at, first, second, visit);
      if (result != std::u16string_view::npos) {
        return result;
      }
    }
    for (; scan.end - at >= kWidth; at += kWidth) {
      const std::uint64_t mask = Mask(Hits(base + at, first, second));
      const std::size_t result = mask != 0 ? visit(at, mask) : std::u16string_view::npos;
      if (result != std::u16string_view::npos) {
        return result;
      }
    }
    if (at == scan.end || scan.end < kWidth) {
      return WalkScalar(scan, at, visit);
    }
    const std::size_t start = scan.end - kWidth;
    const std::uint64_t mask = Mask(Hits(base + start, first, second)) >> (2 * (at - start));
    return mask != 0 ? visit(at, mask) : std::u16string_view::npos;
  }

  // The walks with the upper halves of the vector registers cleared on return, as code built
  // for SSE2 alone expects them: GCC does not clear them on every way out, and that code then
  // runs several times slower.
  [[gnu::target("avx2")]] static std::size_t Run(const Scan& scan) {
    FirstVisit visit{&scan};
    const std::size_t place = Walk(scan, visit);
    _mm256_zeroupper();
    return place;
  }

  [[gnu::target("avx2")]] static std::size_t Collect(const Scan& scan, Collector& collector) {
    const std::size_t next = Walk(scan, collector);
    _mm256_zeroupper();
    return next;
  }
};
#endif

// The ways of scanning for one pair of forms of the anchor's positions: for the first place
// where the literal stands, and for every one.
struct ScanWay {
  std::size_t (*first)(const Scan&);
  std::size_t (*every)(const Scan&, Collector&);
};

// One way for each pair of forms: [first][second], the first kOne to kFour, the second kNone to
// kFour.
using ScanTable = std::array<std::array<ScanWay, 5>, 4>;

template <template <Form, Form> class Path, Form kFirst>
constexpr std::array<ScanWay, 5> MakeScanRow() {
  return {ScanWay{Path<kFirst, Form::kNone>::Run, Path<kFirst, Form::kNone>::Collect},
          ScanWay{Path<kFirst, Form::kOne>::Run, Path<kFirst, Form::kOne>::Collect},
          ScanWay{Path<kFirst, Form::kFolded>::Run, Path<kFirst, Form::kFolded>::Collect},
          ScanWay{Path<kFirst, Form::kTwo>::Run, Path<kFirst, Form::kTwo>::Collect},
          ScanWay{Path<kFirst, Form::kFour>::Run, Path<kFirst, Form::kFour>::Collect}};
}

template <template <Form, Form> class Path>
constexpr ScanTable MakeScanTable() {
  return {MakeScanRow<Path, Form::kOne>(), MakeScanRow<Path, Form::kFolded>(),
          MakeScanRow<Path, Form::kTwo>(), MakeScanRow<Path, Form::kFour>()};
}

// Returns the way of scanning for scan's forms from table.
const ScanWay* Pick(const ScanTable& table, const Scan& scan) {
  return &table[static_cast<std::size_t>(scan.firstForm) - 1]
               [static_cast<std::size_t>(scan.secondForm)];
}

// Sets out the units of position for its comparison in slots; returns how it is compared.
// position holds at most kMaxAnchorUnits units.
Form Prepare(const UnitClass& position, char16_t (&slots)[kMaxAnchorUnits]) {
  static_assert(kMaxAnchorUnits == 4, "the scans compare up to four units a position");
  const std::size_t size = position.size();
  const char16_t* units = position.data();
  if (size == 1) {
    slots[0] = units[0];
    return Form::kOne;
  }
  if (size == 2) {
    const auto bit = static_cast<char16_t>(units[0] ^ units[1]);
    if ((bit & (bit - 1)) == 0) {  // not std::has_single_bit: a library call without POPCNT
      slots[0] = bit;
      slots[1] = static_cast<char16_t>(units[0] | bit);
      return Form::kFolded;
    }
    slots[0] = units[0];
    slots[1] = units[1];
    return Form::kTwo;
  }
  slots[0] = units[0];
  slots[1] = units[1];
  slots[2] = units[2];
  slots[3] = units[size - 1];
  return Form::kFour;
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
#if QUIVELLA_SCAN_X86
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

namespace {

// Returns the widest path CanScanOn accepts.
ScanPath WidestScanPath() {
  for (const ScanPath path : {ScanPath::kAvx2, ScanPath::kSse2}) {
    if (CanScanOn(path)) {
      return path;
    }
  }
  return ScanPath::kScalar;
}

// The path FindLiteral scans on, chosen when the program starts rather than at every search,
// which would cost a guarded static each time. A search run earlier, by another file's static
// initialiser, reads it as zero: the scalar path, slow but right.
const ScanPath kBestScanPath = WidestScanPath();

// Returns the scans of path, which must not be kScalar.
const ScanTable& Scans(ScanPath path) {
  static constexpr std::array<ScanTable, 2> kScans = {
#if defined(__SSE2__)
    MakeScanTable<Sse2>(),
#else
    ScanTable{},
#endif
#if QUIVELLA_SCAN_X86
    MakeScanTable<Avx2>(),
#else
    ScanTable{},
#endif
  };
  return kScans[static_cast<std::size_t>(path) - 1];
}

// Sets out scan for literal over units on path, which the processor must have, for a search
// from any place (the caller sets scan.from); sets way to the scan to run, or nullptr for the
// place-by-place one. false when the literal cannot stand in units at all.
bool SetOut(ScanPath path, std::u16string_view units, const Literal& literal, Scan& scan,
            const ScanWay*& way) {
  const std::size_t length = literal.positions.size();
  if (length == 0 || units.size() < length) {
    return false;
  }
  scan.units = units;
  scan.literal = &literal;
  scan.from = 0;
  scan.end = units.size() - length + 1;
  scan.whole = false;  // read by the place-by-place scan's batches, which compare every place
  way = nullptr;
  if (length == 1 && literal.positions[0].size() == 1 && path != ScanPath::kScalar) {
    // One unit, the first keystroke of most searches and the one with the most hits: straight to
    // its scan.
    scan.offset = 0;
    scan.firstForm = Form::kOne;
    scan.secondForm = Form::kNone;
    scan.first[0] = literal.positions[0][0];
    scan.whole = true;
    way = Pick(Scans(path), scan);
    return true;
  }
  // The anchor: a literal of one or two positions narrow enough to compare is its own; else the
  // rarest position, with the one after it when that is narrow enough, else with the one before.
  std::size_t anchor = 0;
  std::size_t anchorLength = length;
  if (length > 2 || !Narrow(literal.positions[0]) || !Narrow(literal.positions[length - 1])) {
    int rarity = Rarity(literal.positions[0]);
    for (std::size_t k = 1; k < length; ++k) {
      const int r = Rarity(literal.positions[k]);
      if (r > rarity) {
        anchor = k;
        rarity = r;
      }
    }
    if (rarity < 0) {
      return true;
    }
    anchorLength = 1;
    if (anchor + 1 < length && Narrow(literal.positions[anchor + 1])) {
      anchorLength = 2;
    } else if (anchor > 0 && Narrow(literal.positions[anchor - 1])) {
      --anchor;
      anchorLength = 2;
    }
  }
  if (path == ScanPath::kScalar) {
    return true;
  }
  scan.offset = anchor;
  scan.firstForm = Prepare(literal.positions[anchor], scan.first);
  scan.secondForm =
      anchorLength == 2 ? Prepare(literal.positions[anchor + 1], scan.second) : Form::kNone;
  scan.whole = anchorLength == length;
  way = Pick(Scans(path), scan);
  return true;
}

// Runs scan from from.
std::size_t Run(Scan scan, const ScanWay* way, std::size_t from) {
  if (from >= scan.end) {
    return std::u16string_view::npos;
  }
  scan.from = from;
  return way != nullptr ? way->first(scan) : ScanScalar(scan, from);
}

// Returns what LiteralFinder::FindMany returns, for scan and way as SetOut made them.
LiteralFinder::Batch CollectInto(Scan scan, const ScanWay* way, std::size_t from,
                                 std::span<std::size_t> places) {
  if (places.size() < LiteralFinder::kMinBatch) {
    // Too few for a visit: one search a place.
    std::size_t count = 0;
    for (; count < places.size(); ++count, ++from) {
      from = Run(scan, way, from);
      if (from == std::u16string_view::npos) {
        return {count, from};
      }
      places[count] = from;
    }
    return {count, from};
  }
  Collector collector{&scan, places.data(), 0, places.size(), from};
  std::size_t next = std::u16string_view::npos;
  if (from < scan.end) {
    scan.from = from;
    next = way != nullptr ? way->every(scan, collector) : WalkScalar(scan, from, collector);
  }
  return {collector.count, next};
}

// Returns what FindLiteral returns, found on path, which the processor must have.
std::size_t Find(ScanPath path, std::u16string_view units, const Literal& literal,
                 std::size_t from) {
  Scan scan;  // every field a scan reads is set before it runs
  const ScanWay* way = nullptr;
  if (!SetOut(path, units, literal, scan, way)) {
    return std::u16string_view::npos;
  }
  return Run(scan, way, from);
}

}  // namespace

ScanPath BestScanPath() { return kBestScanPath; }

std::size_t FindLiteralOn(ScanPath path, std::u16string_view units, const Literal& literal,
                          std::size_t from) {
  return Find(std::min(path, kBestScanPath), units, literal, from);  // never a path it lacks
}

std::size_t FindLiteral(std::u16string_view units, const Literal& literal, std::size_t from) {
  return Find(kBestScanPath, units, literal, from);
}

LiteralFinder::Batch FindManyOn(ScanPath path, std::u16string_view units, const Literal& literal,
                                std::size_t from, std::span<std::size_t> places) {
  Scan scan;
  const ScanWay* way = nullptr;
  if (!SetOut(std::min(path, kBestScanPath), units, literal, scan, way)) {
    return {0, std::u16string_view::npos};
  }
  return CollectInto(scan, way, from, places);
}

struct LiteralFinder::SetOutScan {
  Scan scan;
  const ScanWay* way = nullptr;
  bool possible = false;
};

LiteralFinder::LiteralFinder(std::u16string_view units, const Literal& literal)
    : setOut(std::make_unique<SetOutScan>()) {
  setOut->possible = SetOut(kBestScanPath, units, literal, setOut->scan, setOut->way);
}

LiteralFinder::~LiteralFinder() = default;

std::size_t LiteralFinder::Find(std::size_t from) const {
  return setOut->possible ? Run(setOut->scan, setOut->way, from) : std::u16string_view::npos;
}

LiteralFinder::Batch LiteralFinder::FindMany(std::size_t from,
                                             std::span<std::size_t> places) const {
  return setOut->possible ? CollectInto(setOut->scan, setOut->way, from, places)
                          : Batch{0, std::u16string_view::npos};
}

}  // namespace quivella::regex
