// The behaviours both main windows must share, written once and run through each front end's
// driver (window_driver.h): on Linux over the Qt window, under wine over the Win32 window. The
// window is opened as the program opens it, with the program's handlers: the banks are written
// into a scratch temporary directory, the time page's port is closed, and the system clock reads
// a Beijing time the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/window_description.h"
#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "platform/cp936.h"
#include "search/query_search.h"
#include "search/regex_object.h"
#include "search/result_list_rows.h"
#include "tests/app/fakes.h"
#include "tests/app/scratch_program.h"
#include "tests/app/window_driver.h"
#include "tests/banks/clock_page.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch.h"

namespace quivella::test {
namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Returns the rows a search of bank gives for query, as a list shows them.
Rows SearchedRows(std::string_view bank, std::u16string_view query) {
  RegexObject matcher;
  ResultListRows list;
  RunQuerySearch(matcher, Text(bank), FromUtf16WithQuestionMarks(query), list);
  Rows rows;
  for (int row = 0; row < list.RowCount(); ++row) {
    std::vector<std::u16string> cells;
    for (int column = 0; column < ResultListRows::kColumnCount; ++column) {
      cells.push_back(list.CellShown(row, column));
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Returns a text of the window's description (UTF-8) as UTF-16; its texts are all in the BMP.
std::u16string Utf16(std::string_view text) {
  std::u16string wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
    char16_t unit = static_cast<char16_t>(length == 1   ? byte
                                          : length == 2 ? byte & 0x1F
                                                        : byte & 0x0F);
    for (std::size_t k = 1; k < length; ++k) {
      unit = static_cast<char16_t>((unit << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F));
    }
    wide.push_back(unit);
    i += length;
  }
  return wide;
}

class WindowBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    program.emplace();
    driver = MakeWindowDriver();
  }

  void TearDown() override {
    driver->Close();
    driver.reset();
    program.reset();
  }

  // Opens the window with the bank in use at Beijing time hour:minute.
  void Open(int hour, int minute) {
    program->SetBeijingTime(hour, minute);
    driver->Open();
  }

  Rows Listed() {
    Rows rows;
    for (int row = 0; row < driver->RowCount(); ++row) {
      std::vector<std::u16string> cells;
      for (int column = 0; column < ResultListRows::kColumnCount; ++column) {
        cells.push_back(driver->Cell(row, column));
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

  std::optional<ScratchProgram> program;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(WindowBehaviour, OpensWithItsControlsAtTheirPlacesAndTheFocusInTheQueryBox) {
  Open(12, 0);
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    if (index == kTimer) {
      continue;
    }
    SCOPED_TRACE(kControlTable[index].name);
    EXPECT_EQ(driver->Place(index), kControlTable[index].place);
  }
  EXPECT_EQ(driver->Focused(), kQueryBox);
  EXPECT_EQ(driver->RowCount(), 0);
  EXPECT_EQ(driver->CountCaption(), u"");  // nothing searched
}

// A query typed into the box: the list shows the rows a search of the bank in use gives, and the
// count label their number.
TEST_F(WindowBehaviour, TypingListsTheRowsOfTheBankInUse) {
  struct Case {
    const char* name;
    int hour;
    std::u16string typed;
    std::u16string query;  // what the box holds then
    std::u16string count;  // empty: the number of rows found
  };
  const Case cases[] = {
      {"kjxs, two characters", 13, u"皇帝", u"皇帝", u"11 条"},
      {"kjxs, a pattern", 14, u"皇.", u"皇.", u""},
      {"sjqy, the empty query after a deletion", 12, u"x\b", u"", u"51 条"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.hour, 0);
    driver->Type(c.typed);
    EXPECT_EQ(driver->QueryText(), c.query);
    const Rows expected = SearchedRows(c.hour >= kKjxsFirstHour ? kKjxsBank : kSjqyBank, c.query);
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(driver->CountCaption(),
              c.count.empty() ? Utf16(std::to_string(expected.size()) + " 条") : c.count);
    driver->Close();
  }
}

TEST_F(WindowBehaviour, AnInvalidQueryEmptiesTheListAndKeepsTheCountAndClearingListsEveryRow) {
  Open(13, 0);
  driver->Type(u"皇帝");
  ASSERT_EQ(driver->CountCaption(), u"11 条");
  driver->Type(u"(");
  EXPECT_EQ(driver->RowCount(), 0);
  EXPECT_EQ(driver->CountCaption(), u"11 条");
  driver->ClearQuery();
  EXPECT_EQ(driver->QueryText(), u"");
  EXPECT_EQ(driver->RowCount(), 325);
  EXPECT_EQ(driver->CountCaption(), u"325 条");
}

TEST_F(WindowBehaviour, TabAndShiftTabAlternateAndEscCloses) {
  for (const std::size_t from : {kQueryBox, kResultList}) {
    SCOPED_TRACE(kControlTable[from].name);
    Open(12, 0);
    driver->Type(u"x\b");  // rows in the list: Tab still leaves it
    const std::pair<Key, std::size_t> steps[] = {{Key::Tab, kResultList},
                                                 {Key::Tab, kQueryBox},
                                                 {Key::ShiftTab, kResultList},
                                                 {Key::ShiftTab, kQueryBox}};
    for (const auto& [key, next] : steps) {
      driver->Press(key);
      EXPECT_EQ(driver->Focused(), next);
    }
    driver->Focus(from);
    ASSERT_EQ(driver->Focused(), from);
    driver->Press(Key::Escape);
    EXPECT_TRUE(driver->IsGone());
    driver->Close();
  }
}

// Entering the list gives a row the focus without selecting it: the first, or the one the player
// was on. A new search starts with no row selected or focused.
TEST_F(WindowBehaviour, EnteringTheListFocusesARowAndANewSearchClearsTheSelection) {
  Open(13, 0);
  driver->Type(u"皇帝");
  ASSERT_GT(driver->RowCount(), 2);
  driver->Press(Key::Tab);
  ASSERT_EQ(driver->Focused(), kResultList);
  EXPECT_EQ(driver->FocusedRow(), 0);
  EXPECT_EQ(driver->SelectedRow(), -1);
  driver->Press(Key::Down);
  EXPECT_EQ(driver->FocusedRow(), 1);
  EXPECT_EQ(driver->SelectedRow(), 1);
  driver->Press(Key::Tab);
  driver->Press(Key::Tab);
  EXPECT_EQ(driver->FocusedRow(), 1);

  driver->Press(Key::Tab);
  ASSERT_EQ(driver->Focused(), kQueryBox);
  driver->Type(u"\b");  // 皇: new rows
  EXPECT_EQ(driver->SelectedRow(), -1);
  driver->Press(Key::Tab);
  EXPECT_EQ(driver->FocusedRow(), 0);
  EXPECT_EQ(driver->SelectedRow(), -1);
}

// The hyperlink: red while the pointer is over it, which it holds until the pointer leaves; a
// left press opens the target through the default handler, then the HTML program, and the link
// is dark red afterwards when one of them started, green when neither did. A press elsewhere
// while it holds the pointer opens nothing.
TEST_F(WindowBehaviour, TheLinkHoversOpensOnAPressAndShowsWhetherItWasOpened) {
  struct Case {
    const char* name;
    bool defaultWorks;
    bool htmlWorks;
    std::vector<std::string> calls;
    Colour after;
  };
  const std::string address(kForumLink);
  const Case cases[] = {
      {"the default handler opens it", true, false, {"default " + address}, kDarkRed},
      {"the HTML program opens it",
       false,
       true,
       {"default " + address, "html " + address},
       kDarkRed},
      {"nothing opens it", false, false, {"default " + address, "html " + address}, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(12, 0);
    auto fake = std::make_unique<FakeOpener>(c.defaultWorks, c.htmlWorks);
    FakeOpener& opener = *fake;
    driver->SetOpener(std::move(fake));
    EXPECT_EQ(driver->LinkColour(), kGreen);

    driver->MovePointer(true);
    EXPECT_TRUE(driver->LinkHovered());
    EXPECT_TRUE(driver->LinkHoldsPointer());
    EXPECT_EQ(driver->LinkColour(), kRed);
    driver->PressLink(false);  // elsewhere: only the hover ends
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_FALSE(driver->LinkHovered());
    EXPECT_FALSE(driver->LinkHoldsPointer());

    driver->MovePointer(true);
    driver->PressLink(true);
    EXPECT_EQ(opener.calls, c.calls);
    EXPECT_EQ(driver->LinkColour(), kRed);  // still under the pointer
    driver->MovePointer(false);
    EXPECT_FALSE(driver->LinkHovered());
    EXPECT_FALSE(driver->LinkHoldsPointer());
    EXPECT_EQ(driver->LinkColour(), c.after);
    EXPECT_EQ(driver->Focused(), kQueryBox);  // the link never takes the focus
    driver->Close();
  }
}

// The hourly tick selects the bank of the new hour; once the query has been searched, the list
// follows with the new bank's rows. Before any edit a new bank searches nothing. Each selection
// sets the timer for a few seconds after the next whole hour of the time it read.
TEST_F(WindowBehaviour, TheHourlyTickSwitchesTheBankAndTheListFollows) {
  using namespace std::chrono_literals;
  for (const bool edited : {true, false}) {
    SCOPED_TRACE(edited ? "after an edit" : "before any edit");
    Open(12, 59);
    EXPECT_EQ(driver->TimerInterval(), 1min + kTickMargin);
    if (edited) {
      driver->Type(u"x\b");
      ASSERT_EQ(driver->CountCaption(), u"51 条");
    }
    program->SetBeijingTime(13, 0, 5);
    driver->TimerTick();
    EXPECT_EQ(BankText.size(), kKjxsBank.size());
    EXPECT_EQ(driver->RowCount(), edited ? 325 : 0);
    EXPECT_EQ(driver->CountCaption(), edited ? u"325 条" : u"");
    EXPECT_EQ(driver->TimerInterval(), 1h);
    driver->Close();
  }
}

// What a screen reader finds: the two tab stops by their names, described by the count once a
// search has shown one (an invalid query keeps it, as the label does); the link as a link named
// by its caption, with its address, not focusable, whose action opens it as a press does.
TEST_F(WindowBehaviour, AScreenReaderFindsTheNamesTheCountAndTheLink) {
  Open(13, 0);
  for (const std::size_t index : {kQueryBox, kResultList}) {
    SCOPED_TRACE(kControlTable[index].name);
    EXPECT_EQ(driver->ReaderName(index), Utf16(kControlTable[index].accessibleName));
    EXPECT_EQ(driver->ReaderDescription(index), u"");
    EXPECT_TRUE(driver->ReaderSeesFocusable(index));
  }
  driver->Type(u"皇帝(");
  const std::u16string count = Utf16(kControlTable[kCountCaptionLabel].text) + u"11 条";
  for (const std::size_t index : {kQueryBox, kResultList}) {
    SCOPED_TRACE(kControlTable[index].name);
    EXPECT_EQ(driver->ReaderDescription(index), count);
  }

  auto fake = std::make_unique<FakeOpener>(false, true);
  FakeOpener& opener = *fake;
  driver->SetOpener(std::move(fake));
  EXPECT_TRUE(driver->ReaderSeesLink(kHyperlink));
  EXPECT_EQ(driver->ReaderName(kHyperlink), Utf16(kControlTable[kHyperlink].text));
  EXPECT_EQ(driver->ReaderLinkTarget(), Utf16(kForumLink));
  EXPECT_FALSE(driver->ReaderSeesFocusable(kHyperlink));
  EXPECT_FALSE(driver->ReaderSeesTraversed());
  driver->ReaderOpenLink();
  const std::string address(kForumLink);
  EXPECT_EQ(opener.calls, (std::vector<std::string>{"default " + address, "html " + address}));
  EXPECT_TRUE(driver->ReaderSeesTraversed());
  EXPECT_EQ(driver->LinkColour(), kDarkRed);
  EXPECT_EQ(driver->Focused(), kQueryBox);
}

}  // namespace
}  // namespace quivella::test
