// The rows of a search, and their cells' texts.
#include "search/result_rows.h"

#include <charconv>
#include <iterator>
#include <utility>

namespace quivella {

ResultRows::ResultRows(std::shared_ptr<const BankIndex> bankIndex) : index(std::move(bankIndex)) {}

void ResultRows::AddMatch(std::uint32_t number, UnitSpan question, UnitSpan answer) {
  // The line field holds kMatchFlag plus the match's index, so the third match gives 0x80000002;
  // the answer's start is not stored, since Units takes it to be the question's end.
  rows.push_back({number, kMatchFlag | static_cast<std::uint32_t>(matches.size())});
  matches.push_back({static_cast<std::uint32_t>(question.begin),
                     static_cast<std::uint32_t>(question.end),
                     static_cast<std::uint32_t>(answer.end)});
}

UnitSpan ResultRows::Units(const Row& row, int column) const {
  if ((row.line & kMatchFlag) != 0) {
    const Match& match = matches[row.line & ~kMatchFlag];
    return column == 1 ? UnitSpan{match.questionBegin, match.questionEnd}
                       : UnitSpan{match.questionEnd, match.answerEnd};
  }
  // A plain line splits just after its last mark: the question runs from the line start through
  // the mark, the answer from there up to the line feed.
  const std::size_t mark = index->LastMark(row.line);
  return column == 1 ? UnitSpan{index->LineStart(row.line), mark + 1}
                     : UnitSpan{mark + 1, index->LineFeed(row.line)};
}

void ResultRows::AppendCell(int row, int column, Text& out) const {
  if (row < 0 || row >= Size() || column < 0 || column >= kColumnCount) {
    return;
  }
  const Row& r = rows[static_cast<std::size_t>(row)];
  if (column == 0) {
    // Ten digits at most are needed for a 32-bit number; to_chars writes no terminator, so
    // written.ptr marks the end to append.
    char number[16];
    const auto written = std::to_chars(std::begin(number), std::end(number), r.number);
    out.append(number, written.ptr);
    return;
  }
  const UnitSpan units = Units(r, column);
  index->Bank().AppendText(units.begin, units.end, out);
}

std::u16string_view ResultRows::CellUnits(int row, int column) const {
  // Column 0 has no units, so it gives an empty view like an out-of-range cell.
  if (row < 0 || row >= Size() || column < 1 || column >= kColumnCount) {
    return {};
  }
  const UnitSpan units = Units(rows[static_cast<std::size_t>(row)], column);
  return index->Bank().Units().substr(units.begin, units.end - units.begin);
}

Text ResultRows::Cell(int row, int column) const {
  // Out of range, AppendCell adds nothing, so the cell is empty.
  Text text;
  AppendCell(row, column, text);
  return text;
}

}  // namespace quivella
