// Selecting the bank in use by the clock's hour, loading it whole (or its built-in copy when the
// file cannot be read), and when the next selection is due.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "platform/files.h"
#include "search/query_search.h"
#include "tests/banks/local_clock_test.h"
#include "tests/banks/unreadable_files.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PutFile;
using testing::SameBytes;

// Bank files of the test's own with CR LF line ends, a time page on 127.0.0.1, and the bank
// state reset around each test.
class Selection : public testing::LocalClockTest {
 protected:
  void SetUp() override {
    LocalClockTest::SetUp();
    TempDir = dir / "";
    BankPath = "stale";
    BankText = "stale";
    PutFile(dir / "sjqy.txt", sjqy);
    PutFile(dir / "kjxs.txt", kjxs);
  }

  testing::ScratchDirectory dir;
  const std::string sjqy = "@@@@sjqy@@@@\r\nmorning?\xB4\xF0\xB0\xB8\r\n@@@@";
  const std::string kjxs = "@@@@kjxs@@@@\r\nafternoon?(a+b)\r\n";
};

TEST_F(Selection, LoadsTheBankOfTheHourEachTime) {
  SetClock(testing::kAt130000000);
  const std::uint64_t before = LastSelection.serial;
  SelectBank();
  EXPECT_EQ(BankPath, dir / "kjxs.txt");
  EXPECT_EQ(BankText, kjxs);
  EXPECT_EQ(LastSelection.serial, before + 1);
  EXPECT_EQ(LastSelection.clock.source, TimeSource::Page);
  EXPECT_EQ(testing::Format(LastSelection.clock.time), "2024-05-01 13:00:00");
  EXPECT_EQ(LastSelection.bankName, "kjxs.txt");
  EXPECT_EQ(LastSelection.bankSource, BankSource::File);
  EXPECT_TRUE(LastSelection.bankTextChanged);

  // The same bank again: the text is read again and found unchanged.
  OnTimerTick();
  EXPECT_EQ(BankText, kjxs);
  EXPECT_FALSE(LastSelection.bankTextChanged);

  // The next tick fetches again and reads the file again, in its changed form.
  SetClock(testing::kAt000000000);
  const std::string changed = sjqy + "\r\nadded?line\r\n";
  PutFile(dir / "sjqy.txt", changed);
  OnTimerTick();
  EXPECT_EQ(BankPath, dir / "sjqy.txt");
  EXPECT_EQ(BankText, changed);
  EXPECT_TRUE(LastSelection.bankTextChanged);
  EXPECT_EQ(LastSelection.serial, before + 3);
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(Selection, WithoutAUsableTimeTheSystemClockPicksTheBank) {
  struct Case {
    const char* name;
    std::function<void()> breakPage;
    int beijingHour;
    const char* bank;
  };
  const Case cases[] = {
      {"unreachable page",
       [] {
         SelectionClock.url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
       },
       13, "kjxs.txt"},
      {"page without a number",
       [this] { server.Serve("/special/time/", "HTTP/1.0 200 OK\r\n\r\nx"); }, 12, "sjqy.txt"},
      {"page before 2001", [this] { SetClock(0); }, 23, "kjxs.txt"},
  };
  for (const Case& c : cases) {
    c.breakPage();
    SelectionClock.systemNow =
        testing::FixedSystemClock(testing::BeijingOnJune1(c.beijingHour, 59, 59));
    SelectBank();
    EXPECT_EQ(BankPath, dir / c.bank) << c.name;
    EXPECT_EQ(LastSelection.clock.source, TimeSource::System) << c.name;
    EXPECT_EQ(LastSelection.clock.time, BeijingTimeFromUtc(SelectionClock.systemNow())) << c.name;
  }
}

// When the chosen file cannot be read, the bank is its built-in copy, and the search lists it.
TEST_F(Selection, UnreadableBankFileFallsBackToTheBuiltInCopy) {
  std::vector<testing::PlantedFile> cases = {
      {"missing", [](const std::string& path) { fs::remove(path); }, nullptr},
      {"directory",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       nullptr},
      // Sparse where the file system can: its length passes the cap without using the disk.
      {"over the size cap",
       [](const std::string& path) { fs::resize_file(testing::PathOf(path), kMaxReadBytes + 1); },
       nullptr},
      // Files that hold no bank: damage, not a user's edit.
      {"truncated to nothing", [](const std::string& path) { PutFile(path, ""); }, nullptr},
      {"NUL bytes under the cap (sparse)",
       [](const std::string& path) {
         PutFile(path, "");
         fs::resize_file(testing::PathOf(path), std::uintmax_t{1} << 20);
       },
       nullptr},
      {"a NUL byte after the bank's lines",
       [this](const std::string& path) { PutFile(path, kjxs + std::string(1, '\0')); }, nullptr},
      {"text that ends before its first byte",
       [](const std::string& path) {
         PutFile(path,
                 "\x1A"
                 "question?answer\r\n");
       },
       nullptr},
  };
  // Links, special files, other owners: each system's own ways.
  for (testing::PlantedFile& planted : testing::SystemUnreadableFiles(dir / "sjqy.txt")) {
    cases.push_back(std::move(planted));
  }
  SetClock(testing::kAt130000000);
  RegexObject matcher;
  for (const testing::PlantedFile& c : cases) {
    if (c.skipped != nullptr) {
      std::printf("skipped: %s (%s)\n", c.name, c.skipped);
      continue;
    }
    const std::string path = dir / "kjxs.txt";
    PutFile(path, kjxs);
    c.plant(path);
    BankText.clear();
    SelectBank();
    EXPECT_EQ(BankPath, path) << c.name;
    EXPECT_TRUE(SameBytes(BankText, kKjxsBank)) << c.name;
    EXPECT_EQ(LastSelection.bankSource, BankSource::Embedded) << c.name;
    ResultListRows list;
    EXPECT_EQ(RunQuerySearch(matcher, BankText, "", list), "325 \xCC\xF5") << c.name;
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
  }
}

TEST_F(Selection, BankFileAUserEditedIsReadAsItStands) {
  // Any text without a NUL byte is used, however little of a bank it holds; the next start
  // writes the file again.
  SetClock(testing::kAt130000000);
  for (const std::string& edited : {std::string("x"), std::string("only?one\r\n")}) {
    PutFile(dir / "kjxs.txt", edited);
    SelectBank();
    EXPECT_EQ(BankText, edited);
    EXPECT_EQ(LastSelection.bankSource, BankSource::File);
  }
}

// The next tick comes kTickMargin after the next whole hour, whatever second the time was read.
TEST(NextTickDelay, LandsJustAfterTheNextWholeHour) {
  struct Case {
    int hour, minute, second;
    std::chrono::seconds delay;
  };
  const Case cases[] = {
      {12, 59, 59, 1s + kTickMargin},
      {13, 0, 0, 1h + kTickMargin},
      {13, 0, 5, 1h},
      {23, 59, 59, 1s + kTickMargin},
      {0, 0, 0, 1h + kTickMargin},
      {12, 30, 0, 30min + kTickMargin},
  };
  for (const Case& c : cases) {
    const DateTime t = BeijingTimeFromUtc(testing::BeijingOnJune1(c.hour, c.minute, c.second));
    EXPECT_EQ(NextTickDelay(t), c.delay) << c.hour << ':' << c.minute << ':' << c.second;
  }
  // Every second of a day: the tick lands in the next hour, kTickMargin past it.
  const auto midnight = testing::BeijingOnJune1(0, 0, 0);
  for (int s = 0; s < 86400; ++s) {
    const auto read = midnight + std::chrono::seconds{s};
    const auto delay = NextTickDelay(BeijingTimeFromUtc(read));
    const CivilTime tick = SplitDateTime(
        BeijingTimeFromUtc(read + std::chrono::duration_cast<std::chrono::seconds>(delay)));
    ASSERT_EQ(tick.hour, (s / 3600 + 1) % 24) << s;
    ASSERT_EQ(tick.minute * 60 + tick.second, kTickMargin.count()) << s;
  }
}

}  // namespace
}  // namespace quivella
