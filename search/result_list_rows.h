// The rows of the result list: match number, question, answer, as code page 936 texts, with the
// list's own operations (delete all rows, append an empty row, set and read a cell, count rows,
// find a row). The list shows the rows of a search as they come (references into the bank,
// whose cells are made when read). No toolkit: a window's model wraps it and tells its view.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "search/result_rows.h"

namespace quivella {

class ResultListRows {
 public:
  static constexpr int kColumnCount = ResultRows::kColumnCount;

  // The list operations.
  void DeleteAllRows();
  int AppendRow();  // appends a row of empty cells; returns its index
  // Sets a cell; returns false (and changes nothing) when there is no such cell.
  bool SetCellText(int row, int column, Text text);
  Text CellText(int row, int column) const;
  // Returns what a view shows of a cell: its text as Unicode, without the carriage return that
  // ends every answer. Empty out of range.
  std::u16string CellShown(int row, int column) const;
  int RowCount() const;
  // Finds the first row from start whose cell in column begins with (whole: equals) sought,
  // byte for byte; an empty sought text matches any cell. -1 when none does.
  int FindRow(const Text& sought, int start, bool whole, int column) const;

  // Shows the rows of a search in place of every row. The rows may be shared (a remembered
  // search); the list operations copy their cells before they change anything.
  void ShowRows(std::shared_ptr<const ResultRows> rows);
  // The rows of the search shown; null when the list shows rows of its own operations.
  std::shared_ptr<const ResultRows> SearchRows() const { return searchRows; }

 private:
  using Cells = std::array<Text, kColumnCount>;
  // Copies the cells of the search shown into the list's own rows, before a list operation
  // changes them.
  void OwnRows();

  std::shared_ptr<const ResultRows> searchRows;  // when the list shows a search
  std::vector<Cells> ownRows;                    // otherwise
};

}  // namespace quivella
