// Writing the embedded banks into the temporary directory at start.
#include "banks/extraction.h"

#include <chrono>

#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "platform/files.h"

namespace quivella {
namespace {

// What TempDir holds when the system names no temporary directory the program can use: the bank
// paths built on it are relative names longer than any file system takes, so nothing is written
// anywhere and the built-in copies stand in.
constexpr std::size_t kNoTempDirBlanks = 255;

// How old a new bank file left by an interrupted write must be before a start removes it. A
// write takes milliseconds, so a younger one may belong to a copy of the program writing now.
constexpr std::chrono::minutes kLeftoverAge{1};

}  // namespace

Text QueryTempDirectory() { return QueryTempPath().value_or(Text(kNoTempDirBlanks, ' ')); }

void ExtractBanks() {
  TempDir = QueryTempDirectory();
  // A program killed between making a bank's new file and renaming it leaves the new file behind;
  // without this, one would gather at every such end and stay for ever.
  const auto cutoff = std::chrono::system_clock::now() - kLeftoverAge;
  RemoveLeftoverNewFiles(TempDir + std::string(kSjqyFileName), kSjqyBank, cutoff);
  RemoveLeftoverNewFiles(TempDir + std::string(kKjxsFileName), kKjxsBank, cutoff);
  // Each write runs whatever came of the one before; a failed write leaves the earlier file.
  WriteWholeFile(TempDir + std::string(kSjqyFileName), kSjqyBank);
  WriteWholeFile(TempDir + std::string(kKjxsFileName), kKjxsBank);
  SelectBank();
}

}  // namespace quivella
