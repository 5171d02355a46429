// Whole-file writes and reads of the bank files, in a directory other users may share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::FileSizeLimit;
using testing::PutFile;
using testing::ScratchDirectory;

// Returns the names in directory, sorted, so a stray temporary file shows up in a comparison.
std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteWholeFile, WritesExactBytesByReplacingTheName) {
  ScratchDirectory dir;
  const std::string path = dir / "bank.txt";
  const std::string data("a?b\r\n\0\x1A\xB0\xA1", 9);
  PutFile(path, std::string(5000, 'x'));
  // A reader that has the earlier file open keeps reading the earlier bytes: the new content
  // arrives as a new file under the name, never by rewriting the old one in place.
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);

  ASSERT_TRUE(WriteWholeFile(path, data));

  EXPECT_EQ(FileBytes(path), data);
  char first = 0;
  EXPECT_EQ(::pread(reader, &first, 1, 4999), 1);
  EXPECT_EQ(first, 'x');
  ::close(reader);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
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

TEST(WriteWholeFile, ReplacesAPlantedSymbolicLinkWithoutWritingThroughIt) {
  ScratchDirectory dir;
  const std::string victim = dir / "victim";
  PutFile(victim, "precious");
  fs::create_symlink(victim, dir / "bank.txt");

  ASSERT_TRUE(WriteWholeFile(dir / "bank.txt", "bank"));

  EXPECT_EQ(FileBytes(victim), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "bank.txt")));
  EXPECT_EQ(FileBytes(dir / "bank.txt"), "bank");
}

TEST(WriteWholeFile, FailedWriteLeavesTheEarlierFileAndNoTemporary) {
  ScratchDirectory dir;
  // A directory standing under the name: the new file cannot take its place.
  fs::create_directory(dir / "taken.txt");
  EXPECT_FALSE(WriteWholeFile(dir / "taken.txt", "bank"));
  EXPECT_TRUE(fs::is_directory(dir / "taken.txt"));

  // A write that breaks off partway (here at the process's file-size limit).
  PutFile(dir / "bank.txt", "earlier");
  {
    const FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteWholeFile(dir / "bank.txt", std::string(65536, 'n')));
  }
  EXPECT_EQ(FileBytes(dir / "bank.txt"), "earlier");
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bank.txt", "taken.txt"}));
}

TEST(WriteWholeFile, ReadOnlyDirectoryKeepsTheEarlierFile) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop root; the other failure tests cover the path";
  }
  ScratchDirectory dir;
  PutFile(dir / "bank.txt", "earlier");
  fs::permissions(dir.Path(), fs::perms(0555));
  EXPECT_FALSE(WriteWholeFile(dir / "bank.txt", "bank"));
  fs::permissions(dir.Path(), fs::perms(0755));
  EXPECT_EQ(FileBytes(dir / "bank.txt"), "earlier");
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
      {"0x1A ends", "ab\x1A" "cd", "ab"},
      {"0x1A as a second byte goes on", "\x81\x1A" "cd\x1A" "z", "\x81\x1A" "cd"},
      {"0x1A after a pair ends", "\xB0\xA1\x1A" "z", "\xB0\xA1"},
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
  fs::create_symlink(dir / "real.txt", dir / "link.txt");
  fs::create_directory(dir / "directory.txt");
  // A FIFO nobody writes to would block a plain open for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);

  for (const char* name : {"missing.txt", "link.txt", "directory.txt", "fifo.txt"}) {
    EXPECT_EQ(ReadWholeText(dir / name), std::nullopt) << name;
  }
  EXPECT_EQ(ReadWholeText(""), std::nullopt);
  EXPECT_EQ(ReadWholeText(dir / "real.txt"), "a?b\r\n");
}

TEST(ReadWholeText, RefusesAFileOwnedByAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another user";
  }
  ScratchDirectory dir;
  PutFile(dir / "planted.txt", "planted?answer\r\n");
  ASSERT_EQ(::chown((dir / "planted.txt").c_str(), 65534, 65534), 0);
  EXPECT_EQ(ReadWholeText(dir / "planted.txt"), std::nullopt);
}

TEST(ReadWholeText, FailsOverTheSizeCap) {
  ScratchDirectory dir;
  PutFile(dir / "ten.txt", "0123456789");
  EXPECT_EQ(ReadWholeText(dir / "ten.txt", 10), "0123456789");
  EXPECT_EQ(ReadWholeText(dir / "ten.txt", 9), std::nullopt);

  // A sparse file one byte over the program's cap: refused by its length, never read.
  PutFile(dir / "huge.txt", "");
  ASSERT_EQ(::truncate((dir / "huge.txt").c_str(), static_cast<off_t>(kMaxReadBytes + 1)), 0);
  EXPECT_EQ(ReadWholeText(dir / "huge.txt"), std::nullopt);
  // What the cap is for: any length it lets through fits the 32-bit counts of the conversions.
  static_assert(kMaxReadBytes < (std::size_t{1} << 31));
}

// Sets the modification time of path (not following a link) to seconds after the Unix epoch.
void SetModified(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What the clean-up at start removes: only an old regular file of this user, named as a new file
// of WriteWholeFile is named, that holds the start of the bank it was being written with.
TEST(RemoveLeftoverNewFiles, RemovesOnlyWhatAnInterruptedWriteLeft) {
  ScratchDirectory dir;
  constexpr std::int64_t kCutoff = 1700000000;
  const std::string bank = "@@@@bank@@@@\r\nquestion?answer\r\n";
  struct Entry {
    const char* name;
    const char* kind;       // "file", "link", "directory", "theirs" (another user's file)
    std::string contents;   // of a file
    std::int64_t age;       // seconds before the cutoff; negative: after it
    bool removed;
  };
  const Entry entries[] = {
      {".bank.txt.quivella-new-AbC123", "file", bank.substr(0, 20), 60, true},
      {".bank.txt.quivella-new-zz9Z0a", "file", "", 1, true},  // made, nothing written yet
      {".bank.txt.quivella-new-Whole1", "file", bank, 60, true},
      {".bank.txt.quivella-new-Other1", "file", "my own notes", 60, false},
      {".bank.txt.quivella-new-Longer", "file", bank + "more", 60, false},
      {".bank.txt.quivella-new-Fresh1", "file", bank, 0, false},  // at the cutoff is not older
      {".bank.txt.quivella-new-Newer1", "file", bank, -30, false},
      {".bank.txt.quivella-new-Link00", "link", "", 60, false},
      {".bank.txt.quivella-new-Dir000", "directory", "", 60, false},
      {".bank.txt.quivella-new-Their0", "theirs", bank, 60, false},
      // Look-alike names of a user's own, even with the bank's bytes.
      {".bank.txt.backup", "file", bank, 60, false},
      {".bank.txt.v2copy", "file", bank, 60, false},
      {".bank.txt.quivella-new-AbC12", "file", bank, 60, false},     // not six characters
      {".bank.txt.quivella-new-AbC-12", "file", bank, 60, false},    // not mkostemp's
      {".other.txt.quivella-new-AbC123", "file", bank, 60, false},   // another file's
      {"bank.txt.quivella-new-AbC123", "file", bank, 60, false},     // not hidden
  };
  const bool root = ::geteuid() == 0;
  PutFile(dir / "target", bank);
  for (const Entry& e : entries) {
    const std::string path = dir / e.name;
    const std::string_view kind = e.kind;
    if (kind == "file" || kind == "theirs") {
      PutFile(path, e.contents);
      // Only root can give a file away; otherwise the case is left out.
      if (kind == "theirs" && (!root || ::chown(path.c_str(), 65534, 65534) != 0)) {
        fs::remove(path);
        continue;
      }
    } else if (kind == "link") {
      fs::create_symlink(dir / "target", path);
    } else {
      fs::create_directory(path);
    }
    SetModified(path, kCutoff - e.age);
  }
  const auto cutoff = std::chrono::system_clock::time_point{std::chrono::seconds{kCutoff}};

  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "bank.txt", bank, cutoff), 3u);

  for (const Entry& e : entries) {
    if (std::string_view(e.kind) == "theirs" && !root) {
      continue;
    }
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir / e.name)), e.removed) << e.name;
  }
  EXPECT_EQ(FileBytes(dir / "target"), bank);
  // A path no file could be made at touches nothing, not even the current directory.
  EXPECT_EQ(RemoveLeftoverNewFiles(std::string(300, ' '), bank, cutoff), 0u);
  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "missing/bank.txt", bank, cutoff), 0u);
}

TEST(RemoveLeftoverNewFiles, MatchesTheNamesWriteWholeFileMakes) {
  // The new file of a write interrupted before its first byte, made the way WriteWholeFile
  // makes it, including the shortened form of a long name.
  ScratchDirectory dir;
  for (const std::string& name : {std::string("sjqy.txt"), std::string(255, 'n')}) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict, through the inlined memcpy) on the
    // concatenation of a literal and a temporary in a release build.
    std::string hidden = ".";
    hidden.append(name, 0, 234).append(".quivella-new-XXXXXX");
    std::string pattern = dir / hidden;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    SetModified(pattern, 1000);
    EXPECT_EQ(RemoveLeftoverNewFiles(dir / name, "bank", std::chrono::system_clock::now()), 1u)
        << name;
    EXPECT_FALSE(fs::exists(pattern));
  }
}

}  // namespace
}  // namespace quivella
