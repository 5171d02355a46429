// The result list's item model: what a view is shown (Unicode, the answer's carriage return
// left out, captions, tool tips, read-only cells), for rows of its own and for the rows of a
// search, with every change told to the view as Qt's model tester checks it.
#include "app/qt/result_list_model.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "search/query_search.h"

namespace quivella {
namespace {

TEST(ResultListModel, ListOperationsAndDisplay) {
  ResultListModel list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(list.AppendRow(), 0);
  list.SetCellText(0, 0, "1");
  list.SetCellText(0, 1, "\xD6\xD0?");   // 中?
  list.SetCellText(0, 2, "\xCE\xC4\r");  // 文 with the line's carriage return
  list.SetCellText(5, 1, "ignored");
  EXPECT_EQ(list.CellText(0, 2), "\xCE\xC4\r");
  EXPECT_EQ(list.data(list.index(0, 1)).toString(), QString::fromUtf8("中?"));
  EXPECT_EQ(list.data(list.index(0, 2)).toString(), QString::fromUtf8("文"));
  EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("题目"));
  EXPECT_FALSE(list.flags(list.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_EQ(list.FindRow("\xD6\xD0", 0, false, 1), 0);

  RegexObject matcher;
  const Text bank = "x\r\na?b\r\n\xD6\xD0\xB9\xFA?\xCE\xC4\r\n";
  const std::optional<SearchResult> found = RunQuerySearch(matcher, bank, "");
  ASSERT_TRUE(found);
  list.ShowRows(found->rows);
  EXPECT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.data(list.index(1, 1)).toString(), QString::fromUtf8("中国?"));
  EXPECT_EQ(list.data(list.index(1, 2)).toString(), QString::fromUtf8("文"));
  EXPECT_EQ(list.data(list.index(1, 0), Qt::ToolTipRole).toString(), QString::fromUtf8("2"));
  EXPECT_FALSE(list.data(list.index(1, 1), Qt::ToolTipRole).isValid());
  list.SetCellText(0, 1, "longer question?");
  EXPECT_EQ(list.data(list.index(0, 1)).toString(), QString::fromUtf8("longer question?"));
  EXPECT_EQ(list.AppendRow(), 2);

  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

}  // namespace
}  // namespace quivella
