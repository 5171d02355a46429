// The result list's item model: its rows shown as Unicode, and every change told to the view.
#include "app/result_list_model.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/cp936.h"

namespace quivella {
namespace {

constexpr std::array<const char16_t*, ResultListModel::kColumnCount> kCaptions = {
    u"计", u"题目", u"答案"};

QString ToQString(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultListModel::DeleteAllRows() {
  if (RowCount() == 0) {
    return;
  }
  beginResetModel();
  rows.DeleteAllRows();
  endResetModel();
}

int ResultListModel::AppendRow() {
  const int row = RowCount();
  beginInsertRows(QModelIndex(), row, row);
  rows.AppendRow();
  endInsertRows();
  return row;
}

void ResultListModel::SetCellText(int row, int column, Text text) {
  if (rows.SetCellText(row, column, std::move(text))) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
  }
}

void ResultListModel::ShowRows(std::shared_ptr<const ResultRows> shown) {
  beginResetModel();
  rows.ShowRows(std::move(shown));
  endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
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
  if (role == Qt::ToolTipRole && index.column() != 0) {
    return {};
  }
  // Every answer ends with the carriage return of its line; the cell keeps it, the view not.
  const std::shared_ptr<const ResultRows> searchRows = rows.SearchRows();
  if (searchRows && index.column() != 0 && searchRows->UnitsRoundTrip()) {
    // The cell's text converts back to the units it was made of: show them as they are.
    std::u16string_view units = searchRows->CellUnits(index.row(), index.column());
    if (!units.empty() && units.back() == u'\r') {
      units.remove_suffix(1);
    }
    return ToQString(units);
  }
  const Text text = CellText(index.row(), index.column());
  std::string_view cell = text;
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
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListModel& list,
                                   const SearchContext& context) {
  std::optional<SearchResult> result = RunQuerySearch(matcher, bankText, queryText, context);
  if (!result) {
    list.DeleteAllRows();
    return std::nullopt;
  }
  list.ShowRows(std::move(result->rows));
  return std::move(result->label);
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_result_list_model.cpp"
