// Opening a web address with the programs Windows has registered: handlers registered for the
// test under HKEY_CURRENT_USER\Software\Classes (a fresh system registers none a test could
// rely on), each a program that records the address it was started with. Wine 8 does not merge
// the user's classes into HKEY_CLASSES_ROOT; there the handlers go into the machine's classes,
// which under wine belong to the test's own prefix.
#include "platform/desktop.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace quivella {
namespace {

using testing::FileBytes;
using testing::PathOf;
using testing::ScratchDirectory;

constexpr const wchar_t* kScheme = L"Software\\Classes\\quivella-test";
constexpr const wchar_t* kHtm = L"Software\\Classes\\.htm";
constexpr const wchar_t* kHtmProgram = L"Software\\Classes\\QuivellaTest.htm";

bool KeyExists(HKEY root, const wchar_t* key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(opened);
  return true;
}

// Returns where the handlers are registered: the user's classes, when the system reads them.
HKEY ClassesRoot() {
  static const HKEY root = [] {
    constexpr const wchar_t* kProbe = L"Software\\Classes\\QuivellaTest.probe";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kProbe, nullptr, REG_SZ, L"", sizeof(wchar_t));
    const bool merged = KeyExists(HKEY_CLASSES_ROOT, L"QuivellaTest.probe");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProbe);
    return merged ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  }();
  return root;
}

bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  return ::RegSetKeyValueW(ClassesRoot(), key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
         ERROR_SUCCESS;
}

class RegisteredHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs each test in a process of its own, several at once: the registrations of one
    // must not meet another's.
    turn = ::CreateMutexW(nullptr, FALSE, L"Local\\QuivellaDesktopTestRegistrations");
    ASSERT_NE(turn, nullptr);
    ASSERT_NE(::WaitForSingleObject(turn, 60000), WAIT_TIMEOUT);
    // The user's own associations are never touched.
    if (KeyExists(ClassesRoot(), kScheme) || KeyExists(ClassesRoot(), kHtm) ||
        KeyExists(ClassesRoot(), kHtmProgram)) {
      GTEST_SKIP() << "this user has associations of the test's names already";
    }
    registered = true;
  }
  void TearDown() override {
    if (registered) {
      for (const wchar_t* key : {kScheme, kHtm, kHtmProgram}) {
        ::RegDeleteTreeW(ClassesRoot(), key);
      }
    }
    if (turn != nullptr) {
      ::ReleaseMutex(turn);
      ::CloseHandle(turn);
    }
  }

  // Returns the command line that starts the recording program with the address.
  std::wstring Command() const {
    const std::wstring program =
        std::filesystem::absolute(PathOf(QUIVELLA_RECORD_ARGUMENTS)).wstring();
    return L"\"" + program + L"\" \"" + PathOf(record).wstring() + L"\" \"%1\"";
  }

  // Waits a while for the recording program's file: the address it got, or nothing.
  std::optional<std::string> Recorded() const {
    for (int wait = 0; wait < 100; ++wait) {
      if (std::optional<std::string> bytes = FileBytes(PathOf(record))) {
        return bytes;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
  }

  ScratchDirectory dir;
  std::string record = dir / "opened.txt";
  bool registered = false;
  HANDLE turn = nullptr;
};

TEST_F(RegisteredHandlers, TheSchemesProgramIsStartedWithTheAddress) {
  ASSERT_TRUE(SetValue(kScheme, nullptr, L"URL:Quivella test") &&
              SetValue(kScheme, L"URL Protocol", L"") &&
              SetValue(std::wstring(kScheme) + L"\\shell\\open\\command", nullptr, Command()));
  const std::string address = "quivella-test://example/page?x=1";
  EXPECT_TRUE(OpenWithSchemeHandler(address)) << testing::NarrowOf(Command());
  EXPECT_EQ(Recorded(), address);
}

TEST_F(RegisteredHandlers, TheHtmProgramIsStartedWithTheAddress) {
  ASSERT_TRUE(SetValue(kHtm, nullptr, L"QuivellaTest.htm") &&
              SetValue(std::wstring(kHtmProgram) + L"\\shell\\open\\command", nullptr, Command()));
  const std::string address = "http://127.0.0.1:9/page?x=1&y=%E9%A2%98";
  EXPECT_TRUE(OpenWithTypeHandler("text/html", address)) << testing::NarrowOf(Command());
  EXPECT_EQ(Recorded(), address);
}

TEST_F(RegisteredHandlers, AProgramThatCannotBeStartedCountsAsNotOpened) {
  ASSERT_TRUE(SetValue(kHtm, nullptr, L"QuivellaTest.htm") &&
              SetValue(std::wstring(kHtmProgram) + L"\\shell\\open\\command", nullptr,
                       L"\"C:\\no such folder\\no such program.exe\" \"%1\""));
  EXPECT_FALSE(OpenWithTypeHandler("text/html", "http://127.0.0.1:9/"));
}

TEST_F(RegisteredHandlers, NothingRegisteredCountsAsNotOpened) {
  EXPECT_FALSE(OpenWithSchemeHandler("quivella-test://example/"));
  EXPECT_FALSE(OpenWithTypeHandler("text/html", "http://127.0.0.1:9/"));
  EXPECT_FALSE(OpenWithTypeHandler("application/x-quivella-none", "http://127.0.0.1:9/"));
}

TEST(OpenWithSchemeHandler, WhatIsNoWebAddressStartsNothing) {
  // Handed to the shell, each of these would name a program to run or a file to open.
  for (const char* address :
       {"", "C:\\Windows\\System32\\cmd.exe", "cmd.exe", "c:cmd.exe",
        "quivella-test:x\" \"C:\\Windows\\System32\\cmd.exe", "quivella-test:a b"}) {
    EXPECT_FALSE(OpenWithSchemeHandler(address)) << address;
    EXPECT_FALSE(OpenWithTypeHandler("text/html", address)) << address;
  }
}

}  // namespace
}  // namespace quivella
