// Writing the embedded banks into the temporary directory Windows names (TMP, then TEMP): the
// rows only Windows has. The rows of TMPDIR and its byte bound are Linux's, in
// extraction_test.cpp.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "tests/banks/local_clock_test.h"
#include "tests/banks/long_paths_windows.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

using testing::Long;
using testing::PathOf;
using testing::ReadBack;
using testing::SameBytes;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;

// "题" (question), in UTF-8: three bytes, one UTF-16 unit.
const std::string kTi = "\xE9\xA2\x98";

// Returns the length of a narrow path as Windows counts it, in UTF-16 units.
std::size_t Units(const std::string& narrow) { return PathOf(narrow).wstring().size(); }

// A chain of folders made inside a scratch directory, removed with the bank files in it, deepest
// first: the scratch directory's own clean-up stops at 260 characters.
class Folders {
 public:
  // Makes base/first, then folders of ASCII names inside it until the path is length characters
  // long (none when it is as long already).
  Folders(const std::string& base, const std::string& first, std::size_t length) {
    std::string path = base + "\\" + first;
    Make(path);
    while (Units(path) < length) {
      const std::size_t left = length - Units(path) - 1;
      path += "\\" + std::string(left > 101 ? 50 : left, 'd');
      Make(path);
    }
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  ~Folders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      for (const std::string_view name : {kSjqyFileName, kKjxsFileName}) {
        ::DeleteFileW(Long(*it + "\\" + std::string(name)).c_str());
      }
      EXPECT_NE(::RemoveDirectoryW(Long(*it).c_str()), 0) << *it;
    }
  }
  const std::string& Deepest() const { return made_.back(); }

 private:
  void Make(const std::string& path) {
    if (::CreateDirectoryW(Long(path).c_str(), nullptr) != 0) {
      made_.push_back(path);
    } else {
      ADD_FAILURE() << "no folder " << path << " (error " << ::GetLastError() << ")";
    }
  }

  std::vector<std::string> made_;
};

// A time page that tells midnight (the sjqy bank) and a scratch directory for the folders.
class Extraction : public testing::LocalClockTest {
 protected:
  void SetUp() override {
    LocalClockTest::SetUp();
    SetClock(testing::kAt000000000);
  }

  ScratchDirectory scratch;
};

TEST_F(Extraction, WritesBothBanksIntoTheWholeTemporaryFolderWindowsNames) {
  // Both folders' narrow forms pass 254 bytes. The Chinese one is far below 260 characters as
  // Windows counts; the other is the longest GetTempPathW gives (259 characters with the
  // separator it adds), and the bank files in it pass 260. The system names each as its
  // temporary folder, so both banks belong in it.
  struct Case {
    const char* name;
    std::string first;
    std::size_t length;  // the path's characters without the separator; 0: the first alone
  };
  std::string chinese;
  for (int i = 0; i < 89; ++i) {
    chinese += kTi;
  }
  const Case cases[] = {
      {"a folder of 89 Chinese characters", chinese, 0},
      {"a path of 258 characters", std::string(50, 'd'), 258},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Folders folders(testing::NarrowOf(scratch.Path()), c.first, c.length);
    const std::string temp = folders.Deepest();
    ASSERT_GT(temp.size() + 1, 254u);
    if (c.length != 0) {
      ASSERT_EQ(Units(temp), c.length);
    }
    // GetTempPathW takes TMP first, then TEMP.
    const ScopedEnvironment tmp("TMP", temp);
    const ScopedEnvironment tempVariable("TEMP", temp);

    ExtractBanks();

    EXPECT_EQ(TempDir, temp + "\\");
    EXPECT_TRUE(SameBytes(ReadBack(temp + "\\" + std::string(kSjqyFileName)), kSjqyBank));
    EXPECT_TRUE(SameBytes(ReadBack(temp + "\\" + std::string(kKjxsFileName)), kKjxsBank));
    EXPECT_EQ(BankPath, temp + "\\" + std::string(kSjqyFileName));
    EXPECT_EQ(LastSelection.bankSource, BankSource::File);
    EXPECT_TRUE(SameBytes(BankText, kSjqyBank));
  }
}

}  // namespace
}  // namespace quivella
