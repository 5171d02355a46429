// The program's surroundings for a window test, made afresh and undone: a scratch temporary
// directory (TMPDIR on Linux, TMP and TEMP on Windows, all three set), a time page whose port is
// closed, a system clock that reads the time the test sets, the one regular-expression object,
// and, when it goes, the bank state the window's handlers left.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/program.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "search/regex_object.h"
#include "tests/banks/clock_page.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch.h"

namespace quivella::test {

class ScratchProgram {
 public:
  ScratchProgram()
      : folder(testing::NarrowOf(scratch.Path())),
        tmpdir("TMPDIR", folder),
        tmp("TMP", folder),
        temp("TEMP", folder) {
    SelectionClock.url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
    SelectionClock.systemNow = [this] { return now; };
    Matcher = std::make_unique<RegexObject>();
  }
  ScratchProgram(const ScratchProgram&) = delete;
  ScratchProgram& operator=(const ScratchProgram&) = delete;
  ~ScratchProgram() {
    Matcher.reset();
    TempDir.clear();
    BankPath.clear();
    BankText.clear();
    SelectionClock = ClockSource{};
  }

  // Makes the system clock read Beijing time hour:minute:second of a fixed day.
  void SetBeijingTime(int hour, int minute, int second = 0) {
    now = testing::BeijingOnJune1(hour, minute, second);
  }

 private:
  testing::ScratchDirectory scratch;
  std::string folder;
  testing::ScopedEnvironment tmpdir;
  testing::ScopedEnvironment tmp;
  testing::ScopedEnvironment temp;
  std::chrono::sys_seconds now{};
};

}  // namespace quivella::test
