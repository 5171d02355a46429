// Whole-file writes and reads of the bank files: the rows only Windows has. A file another
// process holds (a sharing violation), a reparse point standing under a name, a link under a
// leftover's name (under wine a Unix link, which wine opens through without a sign), names in
// Chinese with spaces, paths past 260 characters, and the temporary directory Windows names. The
// rows every system shares are in files_test.cpp.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/banks/long_paths_windows.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::Long;
using testing::NarrowOf;
using testing::PathOf;
using testing::PutFile;
using testing::ReadBack;
using testing::ScratchDirectory;

// "题库 文件" (question bank file), in UTF-8: Chinese characters and a space.
const std::string kChineseName = "\xE9\xA2\x98\xE5\xBA\x93 \xE6\x96\x87\xE4\xBB\xB6";

// Tells whether a name stands at path (a link whose target is gone does not show under wine).
bool Exists(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Long(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  ::FindClose(search);
  return true;
}

// Returns the Unix path of a narrow path under wine, or nothing elsewhere.
std::optional<std::wstring> UnixPathOf(const std::string& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) {
    return std::nullopt;
  }
  char* name = unixName(PathOf(path).wstring().c_str());
  if (name == nullptr) {
    return std::nullopt;
  }
  const std::wstring wide = PathOf(name).wstring();
  ::HeapFree(::GetProcessHeap(), 0, name);  // wine gives it in memory of the process heap
  return wide;
}

// Runs a Unix program under wine with the given command line and waits until done() holds, or
// 10 s. Wine starts a Unix program without a handle to wait on; the change notices of folder,
// where the program makes or removes a name, tell when to look again. Returns why it failed.
std::optional<std::string> RunUnixUntil(const wchar_t* program, std::wstring command,
                                        const std::string& folder,
                                        const std::function<bool()>& done) {
  const HANDLE change = ::FindFirstChangeNotificationW(
      Long(folder).c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (change == INVALID_HANDLE_VALUE) {
    return "no change notices for " + folder;
  }
  std::optional<std::string> failure;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
    failure =
        "the Unix program could not be started (error " + std::to_string(::GetLastError()) + ")";
  }
  while (!failure && !done()) {
    if (::WaitForSingleObject(change, 10000) != WAIT_OBJECT_0) {
      failure = "the Unix program did not finish its work in " + folder + " within 10 s";
    }
    ::FindNextChangeNotification(change);
  }
  ::FindCloseChangeNotification(change);
  for (const HANDLE handle : {process.hProcess, process.hThread}) {
    if (handle != nullptr) {
      ::CloseHandle(handle);
    }
  }
  return failure;
}

// A symbolic link a test plants, of the kind the system at hand has: under wine a Unix link,
// made by ln on the Unix side, which wine opens through as if it were the target; elsewhere a
// Windows one, a reparse point. Removed when it goes out of scope, which must come before its
// target goes: wine removes a Unix link's target, never the link, and shows no link whose target
// is gone, so the scratch directory's own clean-up could not remove it.
class PlantedLink {
 public:
  PlantedLink(std::string link, const std::string& target, bool directory)
      : link_(std::move(link)), directory_(directory) {
    const std::optional<std::wstring> from = UnixPathOf(link_);
    const std::optional<std::wstring> to = UnixPathOf(target);
    if (from && to) {
      unix_ = true;
      failure_ = RunUnixUntil(L"Z:\\bin\\ln", L"ln -s -- \"" + *to + L"\" \"" + *from + L"\"",
                              Folder(), [this] { return Exists(link_); });
      return;
    }
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    // Without the right to make links (an ordinary user outside developer mode) there is none.
    if (::CreateSymbolicLinkW(Long(link_).c_str(), Long(target).c_str(), flags) == 0) {
      failure_ = "this system makes no symbolic link here (error " +
                 std::to_string(::GetLastError()) + ")";
    }
  }
  PlantedLink(const PlantedLink&) = delete;
  PlantedLink& operator=(const PlantedLink&) = delete;
  ~PlantedLink() {
    if (failure_) {
      return;
    }
    if (unix_) {
      const std::wstring from = *UnixPathOf(link_);
      EXPECT_EQ(RunUnixUntil(L"Z:\\bin\\rm", L"rm -f -- \"" + from + L"\"", Folder(),
                             [this] { return !Exists(link_); }),
                std::nullopt);
    } else if (directory_) {
      EXPECT_NE(::RemoveDirectoryW(Long(link_).c_str()), 0) << link_;
    } else {
      EXPECT_NE(::DeleteFileW(Long(link_).c_str()), 0) << link_;
    }
  }

  // Returns why no link could be made, or nothing when it stands.
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  std::string Folder() const { return NarrowOf(PathOf(link_).parent_path()); }

  std::string link_;
  bool directory_;
  bool unix_ = false;
  std::optional<std::string> failure_;
};

// Opens path as another process would, with the given access and sharing.
HANDLE Hold(const std::string& path, DWORD access, DWORD sharing) {
  return ::CreateFileW(Long(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const HANDLE file = ::CreateFileW(Long(leftover).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    EXPECT_EQ(RemoveLeftoverNewFiles(path, "\xB0\xA1",
                                     std::chrono::system_clock::now() + std::chrono::hours(1)),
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
  // Wine 8 reports the link made and makes none.
  const DWORD attributes = ::GetFileAttributesW(Long(link).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "this system reports a symbolic link made but none stands";
  }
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

TEST(RemoveLeftoverNewFiles, RemovesNoFileALinkUnderALeftoversNameLeadsTo) {
  // Each target looks like a leftover itself (old, the start of the bank), so only where the
  // link leads can tell it apart from the entry under the name. One leads to a file beside it,
  // one to a file of the same name in another folder; the true leftover beside them goes.
  ScratchDirectory dir;
  const std::string victim = dir / "victim";
  const std::string elsewhere = dir / "elsewhere";
  const std::string sameName = ".bank.txt.quivella-new-Same01";
  ASSERT_NE(::CreateDirectoryW(Long(elsewhere).c_str(), nullptr), 0);
  PutFile(PathOf(victim), "ba");
  PutFile(PathOf(elsewhere + "\\" + sameName), "ba");
  const PlantedLink toBeside(dir / ".bank.txt.quivella-new-Link01", victim, false);
  if (toBeside.Failure()) {
    GTEST_SKIP() << *toBeside.Failure();
  }
  const PlantedLink toSameName(dir / sameName, elsewhere + "\\" + sameName, false);
  ASSERT_EQ(toSameName.Failure(), std::nullopt);
  PutFile(dir.Path() / ".bank.txt.quivella-new-Real01", "ba");

  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "bank.txt", "bank",
                                   std::chrono::system_clock::now() + std::chrono::hours(1)),
            1u);
  EXPECT_EQ(ReadBack(victim), "ba");
  EXPECT_EQ(ReadBack(elsewhere + "\\" + sameName), "ba");
  // The links stay: what stands under a leftover's name through a link is not the clean-up's.
  std::vector<std::string> names = Entries(NarrowOf(dir.Path()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".bank.txt.quivella-new-Link01", sameName, "elsewhere",
                                             "victim"}));
}

TEST(RemoveLeftoverNewFiles, RemovesLeftoversInAFolderReachedThroughALink) {
  // The folder's own path and each file's lead through the same link: the check of where a file
  // is must not take that for a link under the file's name.
  ScratchDirectory dir;
  const std::string real = dir / "real";
  ASSERT_NE(::CreateDirectoryW(Long(real).c_str(), nullptr), 0);
  const PlantedLink through(dir / "through", real, true);
  if (through.Failure()) {
    GTEST_SKIP() << *through.Failure();
  }
  PutFile(PathOf(real + "\\.bank.txt.quivella-new-Real01"), "ba");
  EXPECT_EQ(RemoveLeftoverNewFiles(dir / "through\\bank.txt", "bank",
                                   std::chrono::system_clock::now() + std::chrono::hours(1)),
            1u);
  EXPECT_TRUE(Entries(real).empty());
}

TEST(RemoveLeftoverNewFiles, MatchesTheShortenedNamesOfLongNames) {
  // A final name of 255 characters leaves room for the mark and the random part by giving up
  // its end: "." + its first 234 characters + ".quivella-new-" + six.
  ScratchDirectory dir;
  const std::string name(255, 'n');
  PutFile(dir.Path() / ("." + name.substr(0, 234) + ".quivella-new-Zz09aB"), "ba");
  EXPECT_EQ(RemoveLeftoverNewFiles(dir / name, "bank",
                                   std::chrono::system_clock::now() + std::chrono::hours(1)),
            1u);
  EXPECT_TRUE(Entries(NarrowOf(dir.Path())).empty());
}

}  // namespace
}  // namespace quivella
