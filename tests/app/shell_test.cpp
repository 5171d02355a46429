// The shell's rules without a toolkit, through a recording window port and front end: the
// start-up and shutdown order, what the three events do to the window (the search shown, the
// count, the timer set after a selection, the query searched again for a new bank), what a reader
// hears of the count and when it is announced, the dispatch closing, the hyperlink's states, and
// where the window is placed. Every front end relies on these.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/event_wiring.h"
#include "app/front_end.h"
#include "app/hyperlink_state.h"
#include "app/program.h"
#include "app/query_handler.h"
#include "app/window_controller.h"
#include "app/window_description.h"
#include "app/window_port.h"
#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "search/result_rows.h"
#include "tests/app/fakes.h"

namespace quivella {
namespace {

// What the fakes saw, in order.
std::vector<std::string> Steps;

using test::FakeOpener;

// A window that records what the shell asks of it, attached to its controller while it lives.
class RecordingWindow : public WindowPort {
 public:
  explicit RecordingWindow(std::shared_ptr<WindowController> shell) : controller(std::move(shell)) {
    controller->Attach(this);
  }
  explicit RecordingWindow(const EventWiring& wiring)
      : RecordingWindow(std::make_shared<WindowController>(wiring)) {}
  ~RecordingWindow() override {
    controller->Attach(nullptr);
    Steps.push_back("window destroyed");
  }

  std::u16string QueryText() const override { return query; }
  void ShowRows(std::shared_ptr<const ResultRows> shown) override {
    rows = std::move(shown);
    ++rowUpdates;
  }
  void SetCountCaption(std::u16string_view text) override { caption = text; }
  void RestartTimer(std::chrono::milliseconds interval) override { timer = interval; }
  void PostTask(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void DescribeCount(std::u16string_view spoken) override { descriptions.emplace_back(spoken); }
  void StartAnnouncementWait(std::chrono::milliseconds wait) override {
    ++announcementWaits;
    announcementWait = wait;
  }
  void Announce(std::u16string_view spoken) override { announced.emplace_back(spoken); }

  std::shared_ptr<WindowController> controller;
  std::u16string query;
  std::shared_ptr<const ResultRows> rows;
  int rowUpdates = 0;
  std::u16string caption;
  std::optional<std::chrono::milliseconds> timer;
  std::vector<std::function<void()>> tasks;
  std::vector<std::u16string> descriptions;
  int announcementWaits = 0;
  std::chrono::milliseconds announcementWait{0};
  std::vector<std::u16string> announced;
};

// A front end whose message loop closes the window at once.
class RecordingFrontEnd : public FrontEnd {
 public:
  void Start() override { Steps.push_back("start"); }
  WindowPort* CreateMainWindow(std::shared_ptr<WindowController> controller) override {
    Steps.push_back("create");
    if (failCreate) {
      return nullptr;
    }
    window = std::make_unique<RecordingWindow>(std::move(controller));
    return window.get();
  }
  void ShowMainWindow(WindowPort&) override { Steps.push_back("show"); }
  void RunMessageLoop() override {
    Steps.push_back("loop");
    window->controller->QueryEdited();
    window->controller->Closing();
    window.reset();
  }
  void Stop() override { Steps.push_back("stop"); }
  void ShowErrorBox(std::u16string_view) override { Steps.push_back("box"); }

  bool failCreate = false;
  std::unique_ptr<RecordingWindow> window;
};

void RecordCreated() {
  Steps.push_back("created: matcher " + std::string(Matcher != nullptr ? "yes" : "no"));
  BankText = "q1?a1\r\n";
}
void RecordEdit() { Steps.push_back("edited"); }

// Runs the program with the recording front end and writes what happened to standard error:
// the steps, then whether the exit cleanup ran and the dispatch stayed closed. The dispatch
// closes for good, so this runs in a child process.
[[noreturn]] void RunProgramAndReport() {
  RecordingFrontEnd frontEnd;
  StartProgramWith(frontEnd, EventWiring{&RecordCreated, &RecordEdit, nullptr});
  RecordingWindow late{EventWiring{&RecordCreated, &RecordEdit, nullptr}};
  late.controller->QueryEdited();  // records nothing: the dispatch is closed
  std::string report;
  for (const std::string& step : Steps) {
    report += step + ", ";
  }
  report += std::string("matcher gone ") + (Matcher == nullptr ? "yes" : "no");
  report += std::string(", bank text released ") +
            (BankText.empty() && BankText.capacity() == Text().capacity() ? "yes" : "no");
  report += std::string(", dispatch open ") + (IsDispatchOpen() ? "yes" : "no");
  std::fprintf(stderr, "%s\n", report.c_str());
  std::exit(0);
}

TEST(ShellProgram, RunsTheStartUpAndShutdownInOrder) {
  EXPECT_EXIT(RunProgramAndReport(), testing::ExitedWithCode(0),
              "start, create, created: matcher yes, show, loop, edited, window destroyed, stop, "
              "matcher gone yes, bank text released yes, dispatch open no");
}

// Exit code -1 as the parent sees it: all 32 bits on Windows, the low 8 bits elsewhere.
#ifdef _WIN32
constexpr int kFatalExitCode = -1;
#else
constexpr int kFatalExitCode = 255;
#endif

TEST(ShellProgram, AWindowThatCannotBeCreatedIsFatal) {
  EXPECT_EXIT(
      {
        RecordingFrontEnd frontEnd;
        frontEnd.failCreate = true;
        StartProgramWith(frontEnd, EventWiring{&RecordCreated, nullptr, nullptr});
      },
      testing::ExitedWithCode(kFatalExitCode), "");
}

// The query box's handler over a bank, with the window as the current main window.
class ShellQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    Matcher = std::make_unique<RegexObject>();
    BankText = Text(kKjxsBank);
    ++LastSelection.serial;
    SetCurrentWindowController(window.controller.get());
  }
  void TearDown() override {
    Matcher->Destroy();
    Matcher.reset();
    BankText.clear();
  }
  void Type(const std::u16string& text) {
    window.query = text;
    window.controller->QueryEdited();
  }

  RecordingWindow window{ProgramWiring()};
};

TEST_F(ShellQuery, ShowsTheRowsAndCountOfEachEdit) {
  Type(u"皇帝");
  ASSERT_NE(window.rows, nullptr);
  EXPECT_EQ(window.rows->Size(), 11);
  EXPECT_EQ(window.caption, u"11 条");
  // An invalid query empties the list and keeps the count.
  Type(u"皇帝(");
  EXPECT_EQ(window.rows, nullptr);
  EXPECT_EQ(window.caption, u"11 条");
  // A closed window is left alone.
  window.controller->Closing();
  const int updates = window.rowUpdates;
  Type(u"皇");
  EXPECT_EQ(window.rowUpdates, updates);
}

// What a reader hears of the count: the two labels' captions, as the tab stops' description,
// changed only when the count changes; announced once, after the typing has rested, and never
// for a closed window.
TEST_F(ShellQuery, TheCountIsDescribedAtOnceAndAnnouncedOnceTypingRests) {
  Type(u"皇");
  Type(u"皇帝");
  const std::u16string count = u"共搜索到：11 条";
  ASSERT_FALSE(window.descriptions.empty());
  EXPECT_EQ(window.descriptions.back(), count);
  EXPECT_EQ(window.controller->CountSpoken(), count);
  EXPECT_EQ(window.announcementWait, kAnnounceSettle);
  EXPECT_TRUE(window.announced.empty());  // the typing has not rested yet
  const std::size_t described = window.descriptions.size();
  Type(u"皇帝(");  // invalid: an edit puts the announcement off, the count stays
  Type(u"皇帝");   // the same count again: no new description
  EXPECT_EQ(window.descriptions.size(), described);
  window.controller->AnnouncementDue();
  EXPECT_EQ(window.announced, std::vector<std::u16string>{count});
  window.controller->AnnouncementDue();  // nothing waits any more
  EXPECT_EQ(window.announced.size(), 1u);
  Type(u"皇");
  window.controller->Closing();
  window.controller->AnnouncementDue();
  EXPECT_EQ(window.announced.size(), 1u);
}

// A created or periodic handler that selects a bank, changing the bank text or not.
bool SelectionChangesText = true;
void FakeSelection() {
  ++LastSelection.serial;
  LastSelection.clock.time = BeijingEpoch + 0.5 / 24;  // half past an hour
  LastSelection.bankTextChanged = SelectionChangesText;
  Steps.push_back("selected");
}
void CountEdit() { Steps.push_back("query handler"); }

TEST(ShellEvents, ASelectionSetsTheTimerAndSearchesAgainOnlyAfterAnEdit) {
  // (whether the query was edited before, whether the text changed) -> query handler runs again
  for (const auto& [edited, changed, again] : std::vector<std::tuple<bool, bool, bool>>{
           {false, true, false}, {true, true, true}, {true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "edited " << edited << ", changed " << changed);
    Steps.clear();
    SelectionChangesText = changed;
    RecordingWindow window{EventWiring{&FakeSelection, &CountEdit, &FakeSelection}};
    window.controller->Created();
    EXPECT_EQ(window.timer, NextTickDelay(LastSelection.clock.time));
    if (edited) {
      window.controller->QueryEdited();
    }
    Steps.clear();
    window.timer.reset();
    window.controller->TimerTick();
    EXPECT_TRUE(window.timer.has_value());
    const std::vector<std::string> expected =
        again ? std::vector<std::string>{"selected", "query handler"}
              : std::vector<std::string>{"selected"};
    EXPECT_EQ(Steps, expected);
    // The empty query is prepared once the window is idle, one task per selection.
    EXPECT_EQ(window.tasks.size(), 2u);
  }
}

TEST(ShellEvents, AHandlerThatSelectsNothingLeavesTheTimer) {
  RecordingWindow window{EventWiring{&CountEdit, &CountEdit, &CountEdit}};
  window.controller->TimerTick();
  EXPECT_FALSE(window.timer.has_value());
  EXPECT_TRUE(window.tasks.empty());
}

TEST(ShellHyperlink, APressTriesTheDefaultHandlerThenTheHtmlProgram) {
  struct Case {
    bool defaultWorks, htmlWorks;
    std::vector<std::string> calls;
    bool visited;
  };
  for (const Case& c :
       std::vector<Case>{{true, false, {"default http://x/p/1"}, true},
                         {false, true, {"default http://x/p/1", "html http://x/p/1"}, true},
                         {false, false, {"default http://x/p/1", "html http://x/p/1"}, false}}) {
    auto opener = std::make_unique<FakeOpener>(c.defaultWorks, c.htmlWorks);
    FakeOpener& seen = *opener;
    HyperlinkState link("http://x/p/1", std::move(opener));
    EXPECT_EQ(link.Press(), c.visited);
    EXPECT_EQ(seen.calls, c.calls);
    EXPECT_EQ(link.IsVisited(), c.visited);
    EXPECT_EQ(link.TextColour(), c.visited ? kDarkRed : kGreen);
  }
}

TEST(ShellHyperlink, ColourFollowsHoverAndTheLastPress) {
  auto opener = std::make_unique<FakeOpener>(true, false);
  FakeOpener& desktop = *opener;
  HyperlinkState link(kForumLink, std::move(opener));
  EXPECT_EQ(link.TextColour(), kGreen);
  EXPECT_TRUE(link.SetHovered(true));
  EXPECT_FALSE(link.SetHovered(true));  // no second capture
  EXPECT_EQ(link.TextColour(), kRed);
  link.Press();
  EXPECT_EQ(link.TextColour(), kRed);  // still under the pointer
  EXPECT_TRUE(link.SetHovered(false));
  EXPECT_EQ(link.TextColour(), kDarkRed);
  // A later press that fails takes the link back to green.
  desktop.defaultWorks = false;
  EXPECT_TRUE(link.Press());
  EXPECT_EQ(link.TextColour(), kGreen);
  // No opener at all opens nothing.
  link.SetOpener(nullptr);
  EXPECT_FALSE(link.Press());
  EXPECT_FALSE(link.IsVisited());
}

TEST(ShellWindowDescription, CentresOverTheWholeScreenTruncatingTowardZero) {
  EXPECT_EQ(CentredPlace({0, 0, 1920, 1080}), (Point{660, 346}));
  EXPECT_EQ(CentredPlace({0, 0, 1024, 768}), (Point{212, 190}));
  EXPECT_EQ(CentredPlace({1920, 0, 1280, 1024}), (Point{1920 + 340, 318}));
  // A screen smaller than the window: (500 - 599) / 2 is -49, not -50.
  EXPECT_EQ(CentredPlace({0, 0, 500, 300}), (Point{-49, -43}));
}

TEST(ShellWindowDescription, NoTwoVisibleControlsOverlap) {
  for (std::size_t i = 0; i < kControlTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kControlTable.size(); ++j) {
      const Rect& a = kControlTable[i].place;
      const Rect& b = kControlTable[j].place;
      const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                         a.top + a.height <= b.top || b.top + b.height <= a.top;
      EXPECT_TRUE(apart) << kControlTable[i].name << " overlaps " << kControlTable[j].name;
    }
  }
}

}  // namespace
}  // namespace quivella
