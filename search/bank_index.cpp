// The lines and the question index of a bank text.
#include "search/bank_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.h"

namespace quivella {

namespace {

// The line feeds and "?" of a block of kBlock units, one bit per unit, the first unit lowest.
struct Stops {
  std::uint32_t lineFeeds;
  std::uint32_t marks;
};
constexpr std::size_t kBlock = 32;

#if defined(__SSE2__)
// Sets the bits of the units of the block at block that equal the unit in each lane of wanted.
std::uint32_t Equal(const char16_t* block, __m128i wanted) {
  std::uint32_t bits = 0;
  for (std::size_t half = 0; half < 2; ++half) {
    const auto* at = reinterpret_cast<const __m128i*>(block + 16 * half);
    const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(at), wanted);
    const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), wanted);
    // Each equal unit is a lane of ones, which packs into a byte of ones: one bit of the mask.
    bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)))
            << (16 * half);
  }
  return bits;
}
#endif

// Finds the line feeds and "?" of the kBlock units at block.
Stops BlockStops(const char16_t* block) {
#if defined(__SSE2__)
  return {Equal(block, _mm_set1_epi16(u'\n')), Equal(block, _mm_set1_epi16(u'?'))};
#else
  Stops stops{0, 0};
  for (std::size_t k = 0; k < kBlock; ++k) {
    stops.lineFeeds |= static_cast<std::uint32_t>(block[k] == u'\n') << k;
    stops.marks |= static_cast<std::uint32_t>(block[k] == u'?') << k;
  }
  return stops;
#endif
}

// Counts the line feeds and the "?" of units.
void CountStops(std::u16string_view units, std::size_t& lineFeeds, std::size_t& marks) {
  lineFeeds = 0;
  marks = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Each lane of a sum counts the units of its lane that match, less one for each: an equal unit
  // compares as -1. The lanes are added up before they can overflow.
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  const __m128i mark = _mm_set1_epi16(u'?');
  const __m128i ones = _mm_set1_epi16(1);
  const auto total = [&](__m128i sums) {
    const __m128i pairs = _mm_madd_epi16(sums, ones);  // lanes read as signed: at most 32767
    const __m128i quads = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, 0x4E));
    return static_cast<std::size_t>(
        _mm_cvtsi128_si32(_mm_add_epi32(quads, _mm_shuffle_epi32(quads, 0xB1))));
  };
  constexpr std::size_t kRound = 8 * 32767;  // units a lane may count before it is added up
  while (at + 8 <= units.size()) {
    const std::size_t end = at + std::min(kRound, (units.size() - at) / 8 * 8);
    __m128i lineFeedSums = _mm_setzero_si128();
    __m128i markSums = _mm_setzero_si128();
    for (; at < end; at += 8) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + at));
      lineFeedSums = _mm_sub_epi16(lineFeedSums, _mm_cmpeq_epi16(block, lineFeed));
      markSums = _mm_sub_epi16(markSums, _mm_cmpeq_epi16(block, mark));
    }
    lineFeeds += total(lineFeedSums);
    marks += total(markSums);
  }
#endif
  for (; at < units.size(); ++at) {
    lineFeeds += units[at] == u'\n' ? 1u : 0u;
    marks += units[at] == u'?' ? 1u : 0u;
  }
}

// Hashes units eight bytes at a time; the table compares the units of equal hashes anyway.
std::uint64_t HashUnits(std::u16string_view units) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  std::uint64_t hash = units.size() * kMultiplier;
  std::size_t at = 0;
  for (; at + 4 <= units.size(); at += 4) {
    std::uint64_t word = 0;
    std::memcpy(&word, units.data() + at, sizeof word);
    hash = (std::rotl(hash, 23) ^ word) * kMultiplier;
  }
  for (; at < units.size(); ++at) {
    hash = (std::rotl(hash, 23) ^ units[at]) * kMultiplier;
  }
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9;
  return hash ^ (hash >> 32);
}

}  // namespace

BankIndex::BankIndex(std::shared_ptr<const ConvertedText> bank, bool numberQuestions)
    : text(std::move(bank)), questionsAsked(numberQuestions) {
  const std::u16string_view units = text->Units();
  FindLines(units);
  if (numberQuestions && text->exact) {
    NumberParts();
    FindLoneQuestions();
  }
}

// Finds where each line starts and its last "?"; for the question index also where each of its
// "?" stands (kept in parts for now). The arrays are made to measure first, so that no growing
// copy is left behind, and the marks are kept only for the index.
void BankIndex::FindLines(std::u16string_view units) {
  const bool keepMarks = questionsAsked && text->exact;
  std::size_t lines = 0;
  std::size_t markCount = 0;
  CountStops(units, lines, markCount);
  lineStarts.reserve(lines + 1);
  lastMarks.reserve(lines);
  lineStarts.push_back(0);
  if (keepMarks) {
    parts.reserve(markCount);
    partFirst.reserve(lines + 1);
    partFirst.push_back(0);
  }
  std::uint32_t lastMark = kNoMark;
  // Takes the stops of the block at base, lowest bit first.
  const auto take = [&](std::size_t base, Stops stops) {
    for (std::uint32_t all = stops.lineFeeds | stops.marks; all != 0; all &= all - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(all));
      const auto at = static_cast<std::uint32_t>(base + bit);
      if ((stops.marks >> bit & 1) != 0) {
        lastMark = at;
        if (keepMarks) {
          parts.push_back(at);
        }
        continue;
      }
      lineStarts.push_back(at + 1);
      lastMarks.push_back(lastMark);
      if (keepMarks) {
        partFirst.push_back(static_cast<std::uint32_t>(parts.size()));
      }
      lastMark = kNoMark;
    }
  };
  std::size_t at = 0;
  for (; at + kBlock <= units.size(); at += kBlock) {
    take(at, BlockStops(units.data() + at));
  }
  Stops tail{0, 0};
  for (std::size_t k = 0; at + k < units.size(); ++k) {
    tail.lineFeeds |= static_cast<std::uint32_t>(units[at + k] == u'\n') << k;
    tail.marks |= static_cast<std::uint32_t>(units[at + k] == u'?') << k;
  }
  take(at, tail);
  if (keepMarks) {
    parts.resize(partFirst.back());  // marks after the last line feed belong to no line
  }
}

std::size_t BankIndex::LineAtFar(std::size_t unit, std::size_t from) const {
  // The line is more often near from than far from it: steps that double from there, then a
  // binary search within the last step. The answer is the last line start at or before unit.
  std::size_t low = from;
  std::size_t high = from + 8;
  for (std::size_t step = 8; high < lineStarts.size() && lineStarts[high] <= unit; step *= 2) {
    low = high;
    high = low + step;
  }
  high = std::min(high, lineStarts.size());
  const auto after = std::upper_bound(lineStarts.begin() + static_cast<std::ptrdiff_t>(low),
                                      lineStarts.begin() + static_cast<std::ptrdiff_t>(high), unit);
  return static_cast<std::size_t>(after - lineStarts.begin()) - 1;
}

// Replaces each mark in parts by the number of the part it ends: the line's units from its start
// through that "?". Parts are numbered in order of first appearance, through a hash table of the
// first part of each number. A bank's parts are mostly distinct, so nearly every look-up misses
// the cache: each part's slot is fetched several parts before it is looked at.
void BankIndex::NumberParts() {
  struct Part {
    std::uint32_t begin;
    std::uint32_t length;
  };
  std::vector<Part, LargeAllocator<Part>> firsts;
  std::size_t size = 64;  // a power of two, at least twice the marks
  while (size < 2 * parts.size()) {
    size *= 2;
  }
  // 0 free, else a part number + 1 in the low half and the upper half of its hash above it, so
  // that most slots of other texts are passed by without reading their units.
  std::vector<std::uint64_t, LargeAllocator<std::uint64_t>> table(size, 0);
  const std::size_t mask = size - 1;
  const std::u16string_view units = text->Units();
  firsts.reserve(parts.size());
  // Numbers the part at index k, of the units [begin, begin + length) with that hash.
  const auto number = [&](std::size_t k, std::size_t begin, std::size_t length,
                          std::uint64_t hash) {
    const std::u16string_view part = units.substr(begin, length);
    const std::uint64_t tag = hash >> 32 << 32;
    std::size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
      if (table[slot] == 0) {
        firsts.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(length)});
        table[slot] = tag | firsts.size();
        break;
      }
      if ((table[slot] & ~std::uint64_t{0xFFFFFFFF}) == tag) {
        const Part& first = firsts[(table[slot] & 0xFFFFFFFF) - 1];
        if (units.substr(first.begin, first.length) == part) {
          break;
        }
      }
    }
    parts[k] = static_cast<std::uint32_t>((table[slot] & 0xFFFFFFFF) - 1);
  };
  // The parts whose slots are on their way, oldest first, in a ring.
  struct Waiting {
    std::size_t k;
    std::size_t begin;
    std::size_t length;
    std::uint64_t hash;
  };
  constexpr std::size_t kAhead = 16;
  std::array<Waiting, kAhead> waiting{};
  std::size_t oldest = 0;
  std::size_t count = 0;
  for (std::size_t line = 0; line < LineCount(); ++line) {
    const std::size_t begin = lineStarts[line];
    for (std::uint32_t k = partFirst[line]; k < partFirst[line + 1]; ++k) {
      const std::size_t length = parts[k] + 1 - begin;
      const std::uint64_t hash = HashUnits(units.substr(begin, length));
      __builtin_prefetch(&table[hash & mask]);
      if (count == kAhead) {
        const Waiting& due = waiting[oldest];
        number(due.k, due.begin, due.length, due.hash);
        waiting[oldest] = {k, begin, length, hash};
        oldest = (oldest + 1) % kAhead;
      } else {
        waiting[(oldest + count++) % kAhead] = {k, begin, length, hash};
      }
    }
  }
  for (; count > 0; --count) {
    const Waiting& due = waiting[oldest];
    number(due.k, due.begin, due.length, due.hash);
    oldest = (oldest + 1) % kAhead;
  }
  partCount = firsts.size();
}

// Marks the lines none of whose parts is a part of another line: a part used once.
void BankIndex::FindLoneQuestions() {
  std::vector<std::uint8_t> uses(partCount, 0);  // 0, 1, or 2 for more
  for (const std::uint32_t part : parts) {
    uses[part] = static_cast<std::uint8_t>(std::min(uses[part] + 1, 2));
  }
  loneQuestions.assign((LineCount() + 63) / 64, 0);
  for (std::size_t line = 0; line < LineCount(); ++line) {
    const std::span<const std::uint32_t> own = Parts(line);
    if (!own.empty() &&
        std::all_of(own.begin(), own.end(), [&](std::uint32_t part) { return uses[part] == 1; })) {
      loneQuestions[line / 64] |= std::uint64_t{1} << (line % 64);
    }
  }
}

std::size_t BankIndex::Footprint() const {
  return (lineStarts.capacity() + lastMarks.capacity() + partFirst.capacity() + parts.capacity()) *
             sizeof(std::uint32_t) +
         loneQuestions.capacity() * sizeof(std::uint64_t);
}

}  // namespace quivella
