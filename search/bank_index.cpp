// The lines and the question index of a bank text.
#include "search/bank_index.h"

#include <algorithm>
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

// Reserves count elements in a large array, preferring huge pages, before anything is written.
void ReserveLarge(std::vector<std::uint32_t>& array, std::size_t count) {
  array.reserve(count);
  PreferHugePages(array.data(), array.capacity() * sizeof(std::uint32_t));
}

// Returns where the next line feed or "?" at or after from stands, or the end of units.
std::size_t NextStop(std::u16string_view units, std::size_t from) {
  std::size_t at = from;
#if defined(__SSE2__)
  // Eight units at a time: most runs of eight hold neither.
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  const __m128i mark = _mm_set1_epi16(u'?');
  for (; at + 8 <= units.size(); at += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + at));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi16(block, lineFeed), _mm_cmpeq_epi16(block, mark))));
    if (hits != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(hits)) / 2;
    }
  }
#endif
  while (at < units.size() && units[at] != u'\n' && units[at] != u'?') {
    ++at;
  }
  return at;
}

// Counts the line feeds and the "?" of units.
void CountStops(std::u16string_view units, std::size_t& lineFeeds, std::size_t& marks) {
  lineFeeds = 0;
  marks = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  const __m128i mark = _mm_set1_epi16(u'?');
  for (; at + 8 <= units.size(); at += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + at));
    // Each unit that matches sets two bits of the mask.
    lineFeeds += static_cast<std::size_t>(
        std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, lineFeed)))));
    marks += static_cast<std::size_t>(
        std::popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, mark)))));
  }
  lineFeeds /= 2;
  marks /= 2;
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
  // One pass: where each line starts, and where its "?" stand (kept in parts for now). The
  // arrays are made to measure first, so that no growing copy is left behind.
  std::size_t lines = 0;
  std::size_t markCount = 0;
  CountStops(units, lines, markCount);
  std::vector<std::uint32_t> marks;
  ReserveLarge(marks, markCount);
  ReserveLarge(lineStarts, lines + 1);
  ReserveLarge(lastMarks, lines);
  ReserveLarge(partFirst, lines + 1);
  partFirst.push_back(0);
  lineStarts.push_back(0);
  std::uint32_t lastMark = kNoMark;
  for (std::size_t i = NextStop(units, 0); i < units.size(); i = NextStop(units, i + 1)) {
    if (units[i] == u'?') {
      lastMark = static_cast<std::uint32_t>(i);
      marks.push_back(lastMark);
    } else {
      lineStarts.push_back(static_cast<std::uint32_t>(i + 1));
      lastMarks.push_back(lastMark);
      partFirst.push_back(static_cast<std::uint32_t>(marks.size()));
      lastMark = kNoMark;
    }
  }
  if (text->exact && numberQuestions) {
    // Marks after the last line feed belong to no line.
    marks.resize(partFirst.back());
    parts = std::move(marks);
    NumberParts();
  } else {
    partFirst.clear();
  }
}

std::size_t BankIndex::LineAt(std::size_t unit, std::size_t from) const {
  // Most searches ask for a line at or just after the last one: look there first.
  for (std::size_t line = from; line < from + 4 && line < LineCount(); ++line) {
    if (unit < lineStarts[line + 1]) {
      return line;
    }
  }
  // The first line start after unit, less one.
  const auto after = std::upper_bound(lineStarts.begin() + static_cast<std::ptrdiff_t>(from),
                                      lineStarts.end(), unit);
  return static_cast<std::size_t>(after - lineStarts.begin()) - 1;
}

// Replaces each mark in parts by the number of the part it ends: the line's units from its start
// through that "?". Parts are numbered in order of first appearance, through a hash table of the
// first part of each number.
void BankIndex::NumberParts() {
  struct Part {
    std::uint32_t begin;
    std::uint32_t length;
  };
  std::vector<Part> firsts;
  std::size_t size = 64;  // a power of two, at least twice the marks
  while (size < 2 * parts.size()) {
    size *= 2;
  }
  // 0 free, else a part number + 1 in the low half and the upper half of its hash above it, so
  // that most slots of other texts are passed by without reading their units.
  std::vector<std::uint64_t> table;
  table.reserve(size);
  PreferHugePages(table.data(), size * sizeof(std::uint64_t));
  table.assign(size, 0);
  const std::size_t mask = size - 1;
  const std::u16string_view units = text->Units();
  firsts.reserve(parts.size());
  for (std::size_t line = 0; line < LineCount(); ++line) {
    const std::size_t begin = lineStarts[line];
    for (std::uint32_t k = partFirst[line]; k < partFirst[line + 1]; ++k) {
      const std::u16string_view part = units.substr(begin, parts[k] + 1 - begin);
      const std::uint64_t hash = HashUnits(part);
      const std::uint64_t tag = hash >> 32 << 32;
      std::size_t slot = hash & mask;
      for (;; slot = (slot + 1) & mask) {
        if (table[slot] == 0) {
          firsts.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(part.size())});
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
    }
  }
  partCount = firsts.size();
}

std::size_t BankIndex::Footprint() const {
  return (lineStarts.capacity() + lastMarks.capacity() + partFirst.capacity() + parts.capacity()) *
         sizeof(std::uint32_t);
}

}  // namespace quivella
