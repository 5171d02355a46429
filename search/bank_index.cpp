// The lines and the question index of a bank text.
#include "search/bank_index.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace quivella {

BankIndex::BankIndex(std::shared_ptr<const ConvertedText> bank) : text(std::move(bank)) {
  const std::u16string_view units = text->Units();
  // One pass: where each line starts, and where its "?" stand (kept in parts for now). The
  // arrays are made to measure first, so that no growing copy is left behind.
  const auto lines = static_cast<std::size_t>(std::count(units.begin(), units.end(), u'\n'));
  std::vector<std::uint32_t> marks;
  marks.reserve(static_cast<std::size_t>(std::count(units.begin(), units.end(), u'?')));
  lineStarts.reserve(lines + 1);
  lastMarks.reserve(lines);
  partFirst.reserve(lines + 1);
  partFirst.push_back(0);
  lineStarts.push_back(0);
  std::uint32_t lastMark = kNoMark;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit == u'?') {
      lastMark = static_cast<std::uint32_t>(i);
      marks.push_back(lastMark);
    } else if (unit == u'\n') {
      lineStarts.push_back(static_cast<std::uint32_t>(i + 1));
      lastMarks.push_back(lastMark);
      partFirst.push_back(static_cast<std::uint32_t>(marks.size()));
      lastMark = kNoMark;
    }
  }
  if (text->exact) {
    // Marks after the last line feed belong to no line.
    marks.resize(partFirst.back());
    parts = std::move(marks);
    NumberParts();
  } else {
    partFirst.clear();
  }
}

std::size_t BankIndex::LineAt(std::size_t unit, std::size_t from) const {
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
  std::vector<std::uint32_t> table(size, 0);  // 0 free, else a number + 1
  const std::size_t mask = size - 1;
  const std::u16string_view units = text->Units();
  firsts.reserve(parts.size());
  for (std::size_t line = 0; line < LineCount(); ++line) {
    const std::size_t begin = lineStarts[line];
    for (std::uint32_t k = partFirst[line]; k < partFirst[line + 1]; ++k) {
      const std::u16string_view part = units.substr(begin, parts[k] + 1 - begin);
      std::size_t slot = std::hash<std::u16string_view>{}(part) & mask;
      for (;; slot = (slot + 1) & mask) {
        if (table[slot] == 0) {
          firsts.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(part.size())});
          table[slot] = static_cast<std::uint32_t>(firsts.size());
          break;
        }
        const Part& first = firsts[table[slot] - 1];
        if (units.substr(first.begin, first.length) == part) {
          break;
        }
      }
      parts[k] = table[slot] - 1;
    }
  }
  partCount = firsts.size();
}

std::size_t BankIndex::Footprint() const {
  return (lineStarts.capacity() + lastMarks.capacity() + partFirst.capacity() + parts.capacity()) *
         sizeof(std::uint32_t);
}

}  // namespace quivella
