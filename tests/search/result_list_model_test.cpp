// The result-list model: its list operations, FindRow, and what a view is shown, for rows of its
// own and for the rows of a search, which point into the bank.
#include "search/result_list_model.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "search/query_search.h"

namespace quivella {
namespace {


TEST(ResultListModel, FindRowSemantics) {
  ResultListModel list;
  for (const char* q : {"abc?", "ABD?", "ab"}) {
    list.SetCellText(list.AppendRow(), 1, q);
  }
  struct Case {
    const char* sought;
    int start;
    bool whole;
    int expected;
  };
  // Rows hold "abc?", "ABD?" and "ab" in column 1; the search is case-sensitive and runs from
  // start on, a negative start counts as 0, an empty sought text matches the start row, and whole
  // asks for the entire cell, so "ab" whole is row 2.
  const Case cases[] = {
      {"ab", 0, false, 0},   {"ab", 1, false, 2},  {"ab", -5, false, 0}, {"ab", 3, false, -1},
      {"ab", 9, false, -1},  {"AB", 0, false, 1},  {"abc?x", 0, false, -1},
      {"", 0, false, 0},     {"", 2, false, 2},    {"ab", 0, true, 2},   {"abc", 0, true, -1},
      {"ABD?", 0, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.FindRow(c.sought, c.start, c.whole, 1), c.expected)
        << "sought=" << c.sought << " start=" << c.start << " whole=" << c.whole;
  }
  // A column with no cells, or an empty list, finds nothing even for an empty sought text.
  EXPECT_EQ(list.FindRow("x", 0, false, 7), -1);
  EXPECT_EQ(ResultListModel().FindRow("", 0, false, 1), -1);
}

TEST(ResultListModel, ListOperationsAndDisplay) {
  ResultListModel list;
  // The tester checks the model's consistency after each change and stops the test on the first
  // failure.
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(list.AppendRow(), 0);
  list.SetCellText(0, 0, "1");
  list.SetCellText(0, 1, "\xD6\xD0?");  // 中?
  list.SetCellText(0, 2, "\xCE\xC4\r");  // 文 with the line's carriage return
  // Row 5 does not exist, so the call changes nothing; reading a missing row gives an empty text.
  list.SetCellText(5, 1, "ignored");
  EXPECT_EQ(list.CellText(0, 2), "\xCE\xC4\r");
  EXPECT_EQ(list.CellText(3, 1), "");
  EXPECT_EQ(list.data(list.index(0, 1)).toString(), QString::fromUtf8("中?"));
  // The view sees the cell converted to Unicode with the line's trailing carriage return dropped.
  EXPECT_EQ(list.data(list.index(0, 2)).toString(), QString::fromUtf8("文"));
  EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("题目"));
  EXPECT_FALSE(list.flags(list.index(0, 1)) & Qt::ItemIsEditable);

  // A search's rows replace the list's own; changing them afterwards leaves the search's alone.
  RegexObject matcher;
  const std::optional<SearchResult> found =
      RunQuerySearch(matcher, "x\r\na?b\r\n\xD6\xD0\xB9\xFA?\xCE\xC4\r\n", "");
  ASSERT_TRUE(found);
  list.ShowRows(found->rows);
  EXPECT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.CellText(0, 0), "1");
  EXPECT_EQ(list.CellText(1, 1), "\xD6\xD0\xB9\xFA?");
  EXPECT_EQ(list.data(list.index(1, 1)).toString(), QString::fromUtf8("中国?"));
  EXPECT_EQ(list.data(list.index(1, 2)).toString(), QString::fromUtf8("文"));
  // Column 0 shows the match number as its tooltip; the question column has none.
  EXPECT_EQ(list.data(list.index(1, 0), Qt::ToolTipRole).toString(), QString::fromUtf8("2"));
  EXPECT_FALSE(list.data(list.index(1, 1), Qt::ToolTipRole).isValid());
  // Changing a cell makes the list copy the search's rows first, so the search's own row keeps
  // "a?".
  list.SetCellText(0, 1, "longer question?");
  EXPECT_EQ(list.CellText(0, 1), "longer question?");
  EXPECT_EQ(list.CellText(0, 2), "b\r");
  EXPECT_EQ(list.CellText(1, 1), "\xD6\xD0\xB9\xFA?");
  EXPECT_EQ(found->rows->Cell(0, 1), "a?");
  // The new row goes after the two copied rows; showing the search's rows again replaces them,
  // bringing the count back to 2.
  EXPECT_EQ(list.AppendRow(), 2);
  list.ShowRows(found->rows);
  EXPECT_EQ(list.RowCount(), 2);
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

}  // namespace
}  // namespace quivella
