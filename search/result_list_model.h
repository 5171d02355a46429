// The rows of the result list: match number, question, answer, as code page 936 texts.
//
// The list shows the rows of a search as they come (references into the bank, whose cells are
// made when read), and its own list operations (delete all rows, append an empty row, set and
// read a cell, count rows, find a row) work with or without a view. A view shows the cells as
// Unicode, with the carriage return that ends every answer cell left out.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <vector>

#include "platform/text.h"
#include "search/result_rows.h"

namespace quivella {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = ResultRows::kColumnCount;

  explicit ResultListModel(QObject* parent = nullptr);

  // The list operations.
  void DeleteAllRows();
  int AppendRow();  // appends a row of empty cells; returns its index
  void SetCellText(int row, int column, Text text);
  Text CellText(int row, int column) const;
  int RowCount() const;
  // Finds the first row from start whose cell in column begins with (whole: equals) sought,
  // byte for byte; an empty sought text matches any cell. -1 when none does.
  int FindRow(const Text& sought, int start, bool whole, int column) const;

  // Shows the rows of a search in place of every row, in one reset, so a view lays out and
  // repaints once. The rows may be shared (a remembered search); the list operations copy their
  // cells before they change anything.
  void ShowRows(std::shared_ptr<const ResultRows> rows);
  // The rows of the search shown; null when the list shows rows of its own operations.
  std::shared_ptr<const ResultRows> SearchRows() const { return searchRows; }

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  using Cells = std::array<Text, kColumnCount>;
  // Copies the cells of the search shown into the list's own rows, before a list operation
  // changes them.
  void OwnRows();

  std::shared_ptr<const ResultRows> searchRows;  // when the list shows a search
  std::vector<Cells> ownRows;                    // otherwise
};

}  // namespace quivella
