// Whole-file writes and reads of the bank files, in a directory other users may share: the rows
// every system shares. The rows of one system are in files_posix_test.cpp (links, FIFOs, other
// users' files, modes) and files_windows_test.cpp (sharing violations, reparse points, long and
// Chinese paths).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::NarrowOf;
using testing::PutFile;
using testing::ScratchDirectory;

// Returns the names in directory, sorted, so a stray temporary file shows up in a comparison.
std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(NarrowOf(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteWholeFile, WritesExactBytesByReplacingTheName) {
  ScratchDirectory dir;
  const std::string path = dir / "bank.txt";
  const std::string data("a?b\r\n\0\x1A\xB0\xA1", 9);
  PutFile(path, std::string(5000, 'x'));

  ASSERT_TRUE(WriteWholeFile(path, data));

  EXPECT_EQ(FileBytes(path), data);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"bank.txt"});

  ASSERT_TRUE(WriteWholeFile(path, ""));
  EXPECT_EQ(FileBytes(path), "");
}

TEST(WriteWholeFile, BadPathsFailAtOnceAndTouchNothing) {
  ScratchDirectory dir;
  for (const std::string& path :
       {std::string(), dir / "", dir / ".", dir / std::string(256, 'n'), dir / "missing/x.txt"}) {
    EXPECT_FALSE(WriteWholeFile(path, "data")) << '"' << path << '"';
  }
  EXPECT_TRUE(Entries(dir.Path()).empty());
}

TEST(WriteWholeFile, FailedWriteLeavesTheEarlierFileAndNoTemporary) {
  ScratchDirectory dir;
  // A directory standing under the name: the new file cannot take its place.
  fs::create_directory(dir.Path() / "taken.txt");
  EXPECT_FALSE(WriteWholeFile(dir / "taken.txt", "bank"));
  EXPECT_TRUE(fs::is_directory(dir.Path() / "taken.txt"));
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"taken.txt"}));
}

TEST(ReadWholeText, EndsAtNulOrAtA1AThatBeginsACharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"line ends kept", "a?b\r\nc?d\r\n", "a?b\r\nc?d\r\n"},
      {"empty file", "", ""},
      {"NUL ends", std::string("ab\0cd", 5), "ab"},
      {"0x1A ends",
       "ab\x1A"
       "cd",
       "ab"},
      {"0x1A as a second byte goes on",
       "\x81\x1A"
       "cd\x1A"
       "z",
       "\x81\x1A"
       "cd"},
      {"0x1A after a pair ends",
       "\xB0\xA1\x1A"
       "z",
       "\xB0\xA1"},
      {"NUL as a second byte ends", std::string("\x81\0z", 3), "\x81"},
  };
  ScratchDirectory dir;
  for (const Case& c : cases) {
    PutFile(dir / "bank.txt", c.bytes);
    EXPECT_EQ(ReadWholeText(dir / "bank.txt"), c.text) << c.name;
  }
}

TEST(ReadWholeText, WhatCannotBeReadSafelyGivesNothing) {
  ScratchDirectory dir;
  PutFile(dir / "real.txt", "a?b\r\n");
  fs::create_directory(dir.Path() / "directory.txt");

  for (const char* name : {"missing.txt", "directory.txt"}) {
    EXPECT_EQ(ReadWholeText(dir / name), std::nullopt) << name;
  }
  EXPECT_EQ(ReadWholeText(""), std::nullopt);
  EXPECT_EQ(ReadWholeText(dir / "real.txt"), "a?b\r\n");
}

TEST(ReadWholeText, FailsOverTheSizeCap) {
  ScratchDirectory dir;
  PutFile(dir / "ten.txt", "0123456789");
  EXPECT_EQ(ReadWholeText(dir / "ten.txt", 10), "0123456789");
  EXPECT_EQ(ReadWholeText(dir / "ten.txt", 9), std::nullopt);

  // A sparse file one byte over the program's cap: refused by its length, never read.
  PutFile(dir / "huge.txt", "");
  fs::resize_file(dir.Path() / "huge.txt", kMaxReadBytes + 1);
  EXPECT_EQ(ReadWholeText(dir / "huge.txt"), std::nullopt);
  // What the cap is for: any length it lets through fits the 32-bit counts of the conversions.
  static_assert(kMaxReadBytes < (std::size_t{1} << 31));
}

// What the clean-up at start removes: only an old regular file, named as a new file of
// WriteWholeFile is named, that holds the start of the bank it was being written with.
TEST(RemoveLeftoverNewFiles, RemovesOnlyWhatAnInterruptedWriteLeft) {
  ScratchDirectory dir;
  constexpr std::int64_t kCutoff = 1700000000;
  const std::string bank = "@@@@bank@@@@\r\nquestion?answer\r\n";
  struct Entry {
    const char* name;
    bool directory;
    std::string contents;  // of a file
    std::int64_t age;      // seconds before the cutoff; negative: after it
    bool removed;
  };
  const Entry entries[] = {
      {".bank.txt.quivella-new-AbC123", false, bank.substr(0, 20), 60, true},
      {".bank.txt.quivella-new-zz9Z0a", false, "", 1, true},  // made, nothing written yet
      {".bank.txt.quivella-new-Whole1", false, bank, 60, true},
      {".bank.txt.quivella-new-Other1", false, "my own notes", 60, false},
      {".bank.txt.quivella-new-Longer", false, bank + "more", 60, false},
      {".bank.txt.quivella-new-Fresh1", false, bank, 0, false},  // at the cutoff is not older
      {".bank.txt.quivella-new-Newer1", false, bank, -30, false},
      {".bank.txt.quivella-new-Dir000", true, "", 60, false},
      // Look-alike names of a user's own, even with the bank's bytes.
      {".bank.txt.backup", false, bank, 60, false},
      {".bank.txt.v2copy", false, bank, 60, false},
      {".bank.txt.quivella-new-AbC12", false, bank, 60, false},    // not six characters
      {".bank.txt.quivella-new-AbC-12", false, bank, 60, false},   // not a random part
      {".other.txt.quivella-new-AbC123", false, bank, 60, false},  // another file's
      {"bank.txt.quivella-new-AbC123", false, bank, 60, false},    // not hidden
  };
  for (const Entry& e : entries) {
    const fs::path path = dir.Path() / e.name;
    if (e.directory) {
      fs::create_directory(path);
    } else {
      PutFile(path, e.contents);
    }
    std::error_code ignored;  // a directory's time does not matter, and not every system sets it
    fs::last_write_time(path,
                        std::chrono::file_clock::from_sys(
                            std::chrono::sys_seconds{std::chrono::seconds{kCutoff - e.age}}),
                        ignored);
  }
  const auto cutoff = std::chrono::system_clock::time_point{std::chrono::seconds{kCutoff}};

  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "bank.txt", bank, cutoff), 3u);

  for (const Entry& e : entries) {
    EXPECT_EQ(!fs::exists(dir.Path() / e.name), e.removed) << e.name;
  }
  // A path no file could be made at touches nothing, not even the current directory.
  EXPECT_EQ(RemoveLeftoverNewFiles(std::string(300, ' '), bank, cutoff), 0u);
  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "missing/bank.txt", bank, cutoff), 0u);
}

}  // namespace
}  // namespace quivella
