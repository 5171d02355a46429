// The rows of one search as references into the bank: each row is its match number and the
// line it lies on (or, for a match over several lines, the units of its question and answer).
// A cell's text is made when someone reads it, so a search costs its matches and its row count,
// never the copying of rows nobody looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "search/bank_index.h"

namespace quivella {

class ResultRows {
 public:
  static constexpr int kColumnCount = 3;

  // Rows into the bank of index; without one, no rows can be added.
  explicit ResultRows(std::shared_ptr<const BankIndex> index = nullptr);

  int Size() const { return static_cast<int>(rows.size()); }
  // The memory the rows take, in bytes, besides the bank they point into.
  std::size_t Footprint() const {
    return rows.capacity() * sizeof(Row) + matches.capacity() * sizeof(Match);
  }
  // The text of a cell: the match number in decimal, the question, or the answer (with the
  // carriage return that ends its line); empty out of range.
  Text Cell(int row, int column) const;
  // Appends the text of a cell to out.
  void AppendCell(int row, int column, Text& out) const;
  // The units of a question or answer cell (column 1 or 2), whose text is their standard
  // conversion; empty out of range.
  std::u16string_view CellUnits(int row, int column) const;
  // Whether the texts of the cells come back unchanged from their units (the bank's do).
  bool UnitsRoundTrip() const { return index != nullptr && index->Bank().exact; }

  // Makes room for rows rows.
  void Reserve(std::size_t count) { rows.reserve(count); }
  // Gives back the room made for rows not added, when it is more than the rows take.
  void Fit() {
    if (rows.capacity() - rows.size() > rows.size()) {
      rows.shrink_to_fit();
    }
  }
  // Appends the row of match number, whose question is line's up to its last "?" and whose
  // answer runs on to the line's line feed.
  void AddLine(std::uint32_t number, std::uint32_t line) { rows.push_back({number, line}); }
  // Appends the row of match number, with the question and the answer given as units.
  void AddMatch(std::uint32_t number, UnitSpan question, UnitSpan answer);

 private:
  // A row is line (when below kMatchFlag) or, with kMatchFlag, an index into matches.
  static constexpr std::uint32_t kMatchFlag = std::uint32_t{1} << 31;
  struct Row {
    std::uint32_t number;
    std::uint32_t line;
  };
  struct Match {
    std::uint32_t questionBegin;
    std::uint32_t questionEnd;
    std::uint32_t answerEnd;
  };
  // The units of a row's question or answer.
  UnitSpan Units(const Row& row, int column) const;

  std::shared_ptr<const BankIndex> index;
  std::vector<Row> rows;
  std::vector<Match> matches;
};

}  // namespace quivella
