// The result list's rows and its list operations.
#include "search/result_list_rows.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/cp936.h"

namespace quivella {

// A no-op once the rows are the list's own; otherwise the search pointer is cleared first and each
// cell is built through Cell into ownRows, leaving the shared search untouched.
void ResultListRows::OwnRows() {
  if (!searchRows) {
    return;
  }
  const std::shared_ptr<const ResultRows> rows = std::exchange(searchRows, nullptr);
  ownRows.resize(static_cast<std::size_t>(rows->Size()));
  for (int r = 0; r < rows->Size(); ++r) {
    for (int c = 0; c < kColumnCount; ++c) {
      ownRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = rows->Cell(r, c);
    }
  }
}

int ResultListRows::RowCount() const {
  return searchRows ? searchRows->Size() : static_cast<int>(ownRows.size());
}

Text ResultListRows::CellText(int row, int column) const {
  if (searchRows) {
    return searchRows->Cell(row, column);
  }
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) {
    return {};
  }
  return ownRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ResultListRows::DeleteAllRows() {
  // Clearing both sources leaves ownRows as the active, empty source, so RowCount gives 0.
  searchRows.reset();
  ownRows.clear();
}

int ResultListRows::AppendRow() {
  // After OwnRows the new row's index is its place in ownRows, one less than the new size.
  OwnRows();
  ownRows.emplace_back();
  return static_cast<int>(ownRows.size()) - 1;
}

std::u16string ResultListRows::CellShown(int row, int column) const {
  // Column 0 always goes the text path, since CellUnits has no units for the number.
  if (searchRows && column != 0 && searchRows->UnitsRoundTrip()) {
    // The cell's text converts back to the units it was made of: show them as they are.
    std::u16string_view units = searchRows->CellUnits(row, column);
    if (!units.empty() && units.back() == u'\r') {
      units.remove_suffix(1);
    }
    return std::u16string(units);
  }
  const Text text = CellText(row, column);
  std::string_view cell = text;
  if (!cell.empty() && cell.back() == '\r') {
    cell.remove_suffix(1);
  }
  return ToUtf16Unterminated(cell);
}

bool ResultListRows::SetCellText(int row, int column, Text text) {
  // Returns before OwnRows, so a failed set never copies a shown search.
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) {
    return false;
  }
  OwnRows();
  ownRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
  return true;
}

int ResultListRows::FindRow(const Text& sought, int start, bool whole, int column) const {
  if (column < 0 || column >= kColumnCount) {
    return -1;
  }
  // The prefix test clips the cell to the length of sought; each cell of a shown search is built
  // anew on every pass.
  for (int r = std::max(start, 0); r < RowCount(); ++r) {
    const Text cell = CellText(r, column);
    if (whole ? cell == sought : std::string_view(cell).substr(0, sought.size()) == sought) {
      return r;
    }
  }
  return -1;
}

void ResultListRows::ShowRows(std::shared_ptr<const ResultRows> rows) {
  // Own rows are dropped so that only one source holds rows at a time.
  searchRows = std::move(rows);
  ownRows.clear();
}

}  // namespace quivella
