// Whole-file writes and reads of the bank files: the rows only Windows has. A file another
// process holds (a sharing violation), a reparse point standing under a name, names in Chinese
// with spaces, paths past 260 characters, and the temporary directory Windows names. The rows
// every system shares are in files_test.cpp.
#include <windows.h>

#include <chrono>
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
using testing::NarrowOf;
using testing::PathOf;
using testing::PutFile;
using testing::ScratchDirectory;

// "题库 文件" (question bank file), in UTF-8: Chinese characters and a space.
const std::string kChineseName = "\xE9\xA2\x98\xE5\xBA\x93 \xE6\x96\x87\xE4\xBB\xB6";

// Returns the "\\?\" form of a narrow path, which the W functions take at any length.
std::wstring Long(const std::string& narrow) { return L"\\\\?\\" + PathOf(narrow).wstring(); }

// Opens path as another process would, with the given access and sharing.
HANDLE Hold(const std::string& path, DWORD access, DWORD sharing) {
  return ::CreateFileW(Long(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads a file through the W functions, sharing nothing with the program's reads.
std::optional<std::string> ReadBack(const std::string& path) {
  const HANDLE file = Hold(path, GENERIC_READ, FILE_SHARE_READ);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  const bool ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read,
                             nullptr) != 0;
  ::CloseHandle(file);
  if (!ok) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

// Returns the names in directory, as narrow forms.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((Long(directory) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") {
      names.push_back(NarrowOf(fs::path(name)));
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return names;
}

TEST(ReadWholeText, AFileAnotherProcessHoldsIsUnreadableWhileItHoldsIt) {
  ScratchDirectory dir;
  const std::string path = dir / "bank.txt";
  PutFile(path, "a?b\r\n");
  struct Case {
    const char* name;
    DWORD access;
    DWORD sharing;
    bool readable;
  };
  const Case cases[] = {
      {"held with no sharing", GENERIC_READ, 0, false},
      {"held for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"held for reading, reading shared", GENERIC_READ, FILE_SHARE_READ, true},
  };
  for (const Case& c : cases) {
    const HANDLE held = Hold(path, c.access, c.sharing);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(ReadWholeText(path).has_value(), c.readable) << c.name;
    ::CloseHandle(held);
    EXPECT_EQ(ReadWholeText(path), "a?b\r\n") << c.name << ", let go";
  }
}

TEST(WriteWholeFile, AFileAnotherProcessHoldsStaysAsItWasAndNoTemporaryRemains) {
  ScratchDirectory dir;
  const std::string path = dir / "bank.txt";
  PutFile(path, "earlier");
  const HANDLE held = Hold(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteWholeFile(path, "bank"));
  ::CloseHandle(held);
  EXPECT_EQ(FileBytes(path), "earlier");
  EXPECT_EQ(Entries(NarrowOf(dir.Path())), std::vector<std::string>{"bank.txt"});
  EXPECT_TRUE(WriteWholeFile(path, "bank"));
  EXPECT_EQ(FileBytes(path), "bank");
}

TEST(WriteWholeFile, ChineseNamesWithSpacesAndPathsPast260Characters) {
  ScratchDirectory dir;
  // A folder and a file in Chinese with a space, then folders down to a path of over 300
  // characters.
  std::string folder = dir / kChineseName;
  ASSERT_NE(::CreateDirectoryW(Long(folder).c_str(), nullptr), 0);
  std::vector<std::string> made = {folder};
  while (folder.size() < 300) {
    folder += "\\" + std::string(60, 'd');
    ASSERT_NE(::CreateDirectoryW(Long(folder).c_str(), nullptr), 0) << folder.size();
    made.push_back(folder);
  }
  for (const std::string& where : {made.front(), made.back()}) {
    const std::string path = where + "\\" + kChineseName + ".txt";
    SCOPED_TRACE(::testing::Message() << path.size() << " bytes");
    ASSERT_TRUE(WriteWholeFile(path, "\xB0\xA1?\xB0\xA2\r\n"));
    EXPECT_EQ(ReadBack(path), "\xB0\xA1?\xB0\xA2\r\n");
    EXPECT_EQ(ReadWholeText(path), "\xB0\xA1?\xB0\xA2\r\n");
    // '/' separates as '\' does.
    EXPECT_EQ(ReadWholeText(dir / (kChineseName + "/" + kChineseName + ".txt")).has_value(),
              where == made.front());

    // A leftover of an interrupted write beside it is found and removed.
    const std::string leftover = where + "\\." + kChineseName + ".txt.quivella-new-Ab12Cd";
    const HANDLE file = ::CreateFileW(Long(leftover).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_EQ(RemoveLeftoverNewFiles(path, "\xB0\xA1", std::chrono::system_clock::now() +
                                                           std::chrono::hours(1)),
              1u);
    EXPECT_EQ(Entries(where).size(), where == made.back() ? 1u : 2u);  // the file (and folder)
    EXPECT_NE(::DeleteFileW(Long(path).c_str()), 0);
  }
  // Too long for the helpers that remove the scratch directory: removed here, deepest first.
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    EXPECT_NE(::RemoveDirectoryW(Long(*it).c_str()), 0) << it->size();
  }
}

TEST(WriteWholeFile, AReparsePointUnderTheNameIsReplacedAndNeverRead) {
  ScratchDirectory dir;
  const std::string victim = dir / "victim";
  const std::string link = dir / "bank.txt";
  PutFile(victim, "precious");
  // Without the right to make links (an ordinary user outside developer mode) there is no way
  // to plant one, nor anything to test.
  if (::CreateSymbolicLinkW(Long(link).c_str(), Long(victim).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
    GTEST_SKIP() << "this system makes no symbolic link here (error " << ::GetLastError() << ")";
  }
  const DWORD attributes = ::GetFileAttributesW(Long(link).c_str());
  ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

  EXPECT_EQ(ReadWholeText(link), std::nullopt);

  ASSERT_TRUE(WriteWholeFile(link, "bank"));
  EXPECT_EQ(ReadBack(victim), "precious");
  EXPECT_EQ(::GetFileAttributesW(Long(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(ReadWholeText(link), "bank");
}

TEST(QueryTempPath, GivesTheDirectoryWindowsNamesInItsNarrowForm) {
  ScratchDirectory dir;
  const std::string temp = dir / kChineseName;
  ASSERT_NE(::CreateDirectoryW(Long(temp).c_str(), nullptr), 0);
  // GetTempPathW takes TMP first; the separator it adds comes back.
  const testing::ScopedEnvironment tmp("TMP", temp);
  EXPECT_EQ(QueryTempPath(), temp + "\\");
}

TEST(RemoveLeftoverNewFiles, MatchesTheShortenedNamesOfLongNames) {
  // A final name of 255 characters leaves room for the mark and the random part by giving up
  // its end: "." + its first 234 characters + ".quivella-new-" + six.
  ScratchDirectory dir;
  const std::string name(255, 'n');
  PutFile(dir.Path() / ("." + name.substr(0, 234) + ".quivella-new-Zz09aB"), "ba");
  EXPECT_EQ(RemoveLeftoverNewFiles(dir / name, "bank", std::chrono::system_clock::now() +
                                                          std::chrono::hours(1)),
            1u);
  EXPECT_TRUE(Entries(NarrowOf(dir.Path())).empty());
}

}  // namespace
}  // namespace quivella
