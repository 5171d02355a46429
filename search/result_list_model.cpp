// The result list's rows, held as code page 936 texts and shown as Unicode.
#include "search/result_list_model.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/cp936.h"

namespace quivella {
namespace {

// Column captions in column order; headerData indexes this only after checking that the section is
// in range.
constexpr std::array<const char16_t*, ResultListModel::kColumnCount> kCaptions = {
    u"计", u"题目", u"答案"};

// Reinterprets the UTF-16 units as QChar, which is one 16-bit unit, and QString copies them, so
// the view may end before the string does.
QString ToQString(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Does nothing once the list holds its own rows; otherwise every cell is built through Cell, so a
// shown search of 1000 rows becomes 3000 texts, while the shared ResultRows itself stays unchanged
// for anyone else holding it.
void ResultListModel::OwnRows() {
  if (!searchRows) {
    return;
  }
  // Nulling the member first makes RowCount and CellText read ownRows from here on; the local
  // pointer keeps the rows alive while they are copied, even if it is the last reference.
  const std::shared_ptr<const ResultRows> rows = std::exchange(searchRows, nullptr);
  ownRows.resize(static_cast<std::size_t>(rows->Size()));
  for (int r = 0; r < rows->Size(); ++r) {
    for (int c = 0; c < kColumnCount; ++c) {
      ownRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = rows->Cell(r, c);
    }
  }
}

int ResultListModel::RowCount() const {
  return searchRows ? searchRows->Size() : static_cast<int>(ownRows.size());
}

Text ResultListModel::CellText(int row, int column) const {
  // A shown search checks its own range in ResultRows::AppendCell and gives an empty text, so no
  // check is needed here.
  if (searchRows) {
    return searchRows->Cell(row, column);
  }
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) {
    return {};
  }
  return ownRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ResultListModel::DeleteAllRows() {
  // An empty list skips the reset, so attached views are not rebuilt for nothing.
  if (RowCount() == 0) {
    return;
  }
  beginResetModel();
  searchRows.reset();
  ownRows.clear();
  endResetModel();
}

int ResultListModel::AppendRow() {
  // Own rows are taken before counting, so the returned index is a position in ownRows: with a
  // shown search of 5 rows, the copy makes 5 own rows and the new row is 5.
  OwnRows();
  const int row = RowCount();
  // Announces a single row at the end, so a view adds it without a reset.
  beginInsertRows(QModelIndex(), row, row);
  ownRows.emplace_back();
  endInsertRows();
  return row;
}

void ResultListModel::SetCellText(int row, int column, Text text) {
  // The range check comes before OwnRows, so a call on a missing cell leaves a shown search
  // unshared and unchanged.
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) {
    return;
  }
  OwnRows();
  ownRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
  // Only the changed cell is reported, and only for its display text.
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int ResultListModel::FindRow(const Text& sought, int start, bool whole, int column) const {
  if (column < 0 || column >= kColumnCount) {
    return -1;
  }
  // A negative start begins at row 0; a start at or past the last row gives -1 at once.
  for (int r = std::max(start, 0); r < RowCount(); ++r) {
    const Text cell = CellText(r, column);
    // substr clips to the cell's length: sought "ab" matches the cell "abc" but not the cell "a".
    if (whole ? cell == sought : std::string_view(cell).substr(0, sought.size()) == sought) {
      return r;
    }
  }
  return -1;
}

void ResultListModel::ShowRows(std::shared_ptr<const ResultRows> rows) {
  beginResetModel();
  searchRows = std::move(rows);
  ownRows.clear();
  endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // Table rows have no children, so any valid parent has no rows and no columns.
  return parent.isValid() ? 0 : RowCount();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= RowCount() || index.column() >= kColumnCount) {
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
    return {};
  }
  // The number column's tool tip is the same text as its display.
  if (role == Qt::ToolTipRole && index.column() != 0) {
    return {};
  }
  // Every answer ends with the carriage return of its line; the cell keeps it, the view not.
  if (searchRows && index.column() != 0 && searchRows->UnitsRoundTrip()) {
    // The cell's text converts back to the units it was made of: show them as they are.
    std::u16string_view units = searchRows->CellUnits(index.row(), index.column());
    if (!units.empty() && units.back() == u'\r') {
      units.remove_suffix(1);
    }
    return ToQString(units);
  }
  // Column 0, own rows and banks whose units do not round-trip all come here: the cell's bytes are
  // converted with ToUtf16Unterminated.
  const Text text = CellText(index.row(), index.column());
  std::string_view cell = text;
  // The carriage return is cut as a byte before conversion, as the units branch does.
  if (!cell.empty() && cell.back() == '\r') {
    cell.remove_suffix(1);
  }
  return ToQString(ToUtf16Unterminated(cell));
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  return QString::fromUtf16(kCaptions[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  // Valid cells can be selected but not edited, since ItemIsEditable is never set.
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_result_list_model.cpp"
