// The result list's rows: the list operations, FindRow, and rows of a search shown in place of
// the list's own, which the list copies before it changes them.
#include "search/result_list_rows.h"

#include <gtest/gtest.h>

#include "search/query_search.h"

namespace quivella {
namespace {

TEST(ResultListRows, FindRowSemantics) {
  ResultListRows list;
  for (const char* q : {"abc?", "ABD?", "ab"}) {
    list.SetCellText(list.AppendRow(), 1, q);
  }
  struct Case {
    const char* sought;
    int start;
    bool whole;
    int expected;
  };
  const Case cases[] = {
      {"ab", 0, false, 0},  {"ab", 1, false, 2}, {"ab", -5, false, 0},    {"ab", 3, false, -1},
      {"ab", 9, false, -1}, {"AB", 0, false, 1}, {"abc?x", 0, false, -1}, {"", 0, false, 0},
      {"", 2, false, 2},    {"ab", 0, true, 2},  {"abc", 0, true, -1},    {"ABD?", 0, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.FindRow(c.sought, c.start, c.whole, 1), c.expected)
        << "sought=" << c.sought << " start=" << c.start << " whole=" << c.whole;
  }
  EXPECT_EQ(list.FindRow("x", 0, false, 7), -1);
  EXPECT_EQ(ResultListRows().FindRow("", 0, false, 1), -1);
}

TEST(ResultListRows, ListOperationsAndSearchRows) {
  ResultListRows list;
  EXPECT_EQ(list.AppendRow(), 0);
  EXPECT_TRUE(list.SetCellText(0, 2, "\xCE\xC4\r"));  // 文 with the line's carriage return
  EXPECT_FALSE(list.SetCellText(5, 1, "ignored"));
  EXPECT_FALSE(list.SetCellText(0, 3, "ignored"));
  EXPECT_EQ(list.CellText(0, 2), "\xCE\xC4\r");
  EXPECT_EQ(list.CellText(3, 1), "");
  EXPECT_EQ(list.SearchRows(), nullptr);

  // A search's rows replace the list's own; changing them afterwards leaves the search's alone.
  RegexObject matcher;
  const std::optional<SearchResult> found =
      RunQuerySearch(matcher, "x\r\na?b\r\n\xD6\xD0\xB9\xFA?\xCE\xC4\r\n", "");
  ASSERT_TRUE(found);
  list.ShowRows(found->rows);
  EXPECT_EQ(list.SearchRows(), found->rows);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.CellText(0, 0), "1");
  EXPECT_EQ(list.CellText(1, 1), "\xD6\xD0\xB9\xFA?");
  EXPECT_TRUE(list.SetCellText(0, 1, "longer question?"));
  EXPECT_EQ(list.SearchRows(), nullptr);
  EXPECT_EQ(list.CellText(0, 1), "longer question?");
  EXPECT_EQ(list.CellText(0, 2), "b\r");
  EXPECT_EQ(list.CellText(1, 1), "\xD6\xD0\xB9\xFA?");
  EXPECT_EQ(found->rows->Cell(0, 1), "a?");
  list.ShowRows(found->rows);
  EXPECT_EQ(list.AppendRow(), 2);
  EXPECT_EQ(list.CellText(1, 2), "\xCE\xC4\r");
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

}  // namespace
}  // namespace quivella
