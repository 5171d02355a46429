// Whole-file writes and reads of the bank files: the rows only POSIX systems have (a reader
// holding the old file, file modes, symbolic links, FIFOs, other users' files, a process's
// file-size limit, mkostemp's names). The rows every system shares are in files_test.cpp.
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

TEST(WriteWholeFile, AReaderKeepsTheEarlierFileAndTheNewOneIsReadableByAll) {
  ScratchDirectory dir;
  const std::string path = dir / "bank.txt";
  PutFile(path, std::string(5000, 'x'));
  // A reader that has the earlier file open keeps reading the earlier bytes: the new content
  // arrives as a new file under the name, never by rewriting the old one in place.
  const int reader = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);

  ASSERT_TRUE(WriteWholeFile(path, "bank"));

  char first = 0;
  EXPECT_EQ(::pread(reader, &first, 1, 4999), 1);
  EXPECT_EQ(first, 'x');
  ::close(reader);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
  EXPECT_EQ(FileBytes(path), "bank");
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

TEST(WriteWholeFile, AWriteThatBreaksOffLeavesTheEarlierFileAndNoTemporary) {
  ScratchDirectory dir;
  // A write that breaks off partway (here at the process's file-size limit).
  PutFile(dir / "bank.txt", "earlier");
  {
    const FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteWholeFile(dir / "bank.txt", std::string(65536, 'n')));
  }
  EXPECT_EQ(FileBytes(dir / "bank.txt"), "earlier");
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bank.txt"}));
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

TEST(ReadWholeText, ALinkOrAFifoGivesNothing) {
  ScratchDirectory dir;
  PutFile(dir / "real.txt", "a?b\r\n");
  fs::create_symlink(dir / "real.txt", dir / "link.txt");
  // A FIFO nobody writes to would block a plain open for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);

  for (const char* name : {"link.txt", "fifo.txt"}) {
    EXPECT_EQ(ReadWholeText(dir / name), std::nullopt) << name;
  }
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

// Sets the modification time of path (not following a link) to seconds after the Unix epoch.
void SetModified(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(RemoveLeftoverNewFiles, KeepsLinksAndOtherUsersFiles) {
  ScratchDirectory dir;
  constexpr std::int64_t kCutoff = 1700000000;
  const std::string bank = "@@@@bank@@@@\r\nquestion?answer\r\n";
  PutFile(dir / "target", bank);
  fs::create_symlink(dir / "target", dir / ".bank.txt.quivella-new-Link00");
  SetModified(dir / ".bank.txt.quivella-new-Link00", kCutoff - 60);
  const bool root = ::geteuid() == 0;
  if (root) {  // only root can give a file away
    PutFile(dir / ".bank.txt.quivella-new-Their0", bank);
    ASSERT_EQ(::chown((dir / ".bank.txt.quivella-new-Their0").c_str(), 65534, 65534), 0);
    SetModified(dir / ".bank.txt.quivella-new-Their0", kCutoff - 60);
  }
  const auto cutoff = std::chrono::system_clock::time_point{std::chrono::seconds{kCutoff}};

  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "bank.txt", bank, cutoff), 0u);

  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / ".bank.txt.quivella-new-Link00")));
  EXPECT_EQ(fs::exists(dir / ".bank.txt.quivella-new-Their0"), root);
  EXPECT_EQ(FileBytes(dir / "target"), bank);
}

TEST(RemoveLeftoverNewFiles, MatchesTheNamesWriteWholeFileMakes) {
  // The new file of a write interrupted before its first byte, made the way WriteWholeFile
  // makes it, including the shortened form of a long name.
  ScratchDirectory dir;
  for (const std::string& name : {std::string("sjqy.txt"), std::string(255, 'n')}) {
    std::string pattern = dir / ("." + name.substr(0, 234) + ".quivella-new-XXXXXX");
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
