// The result list's item model: its rows shown as Unicode, and every change told to the view.
#include "app/qt/result_list_model.h"

#include <utility>

#include "app/window_description.h"

namespace quivella {
static_assert(kResultColumns.size() == ResultListModel::kColumnCount);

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
  return QString::fromStdU16String(rows.CellShown(index.row(), index.column()));
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  return QString::fromUtf16(kResultColumns[static_cast<std::size_t>(section)].caption);
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_result_list_model.cpp"
