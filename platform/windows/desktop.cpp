// Opening a web address with the programs Windows has registered for it.
//
// First the shell's own handling of the address (ShellExecuteExW, which starts the program
// registered for its scheme), with no error window of its own: the caller decides what a
// failure means. Then the program registered for ".htm" documents, found with
// AssocQueryStringW and started with the address. A start counts only when it was made.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <string>

#include "platform/desktop.h"
#include "platform/windows/wide.h"

namespace quivella {
namespace {

// Keeps COM initialised on the calling thread while it lives, as the shell's handlers may need
// it; a thread that has it already keeps what it has.
class ComScope {
 public:
  ComScope()
      : initialised(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised) {
      ::CoUninitialize();
    }
  }

 private:
  bool initialised;
};

// Tells whether address is one the shell may be handed: it begins with a scheme ("http:"; a
// drive letter such as "C:" is none), and holds no blank, quote or control character, which
// could end it early on a command line. Anything else could name a local program to run.
bool IsWebAddress(const std::wstring& address) {
  const std::size_t colon = address.find(L':');
  if (colon == std::wstring::npos || colon < 2 || !::IsCharAlphaW(address[0])) {
    return false;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    const wchar_t c = address[i];
    if (!(::IsCharAlphaNumericW(c) != 0 || c == L'+' || c == L'-' || c == L'.') || c > 0x7F) {
      return false;
    }
  }
  for (const wchar_t c : address) {
    if (c <= L' ' || c == L'"' || c == 0x7F) {
      return false;
    }
  }
  return true;
}

// The file type Windows registers the programs for documents of mimeType under.
std::wstring ExtensionOf(std::string_view mimeType) {
  if (mimeType == "text/html") {
    return L".htm";
  }
  // Other types: the extension Windows' own type database names for them.
  const std::optional<std::wstring> type = windows::Widen(mimeType);
  if (!type) {
    return {};
  }
  const std::wstring key = L"MIME\\Database\\Content Type\\" + *type;
  wchar_t extension[64] = {};
  DWORD size = sizeof extension;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Extension", RRF_RT_REG_SZ, nullptr,
                     extension, &size) != ERROR_SUCCESS) {
    return {};
  }
  return extension;
}

// Returns command with each "%1" or "%L" replaced by address, or address appended when the
// command names no place for it.
std::wstring WithAddress(const std::wstring& command, const std::wstring& address) {
  std::wstring out;
  bool placed = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == L'%' && i + 1 < command.size()) {
      const wchar_t next = command[i + 1];
      if (next == L'1' || next == L'L' || next == L'l') {
        out += address;
        placed = true;
        ++i;
        continue;
      }
      if (next == L'*') {
        ++i;  // the remaining arguments: there are none
        continue;
      }
    }
    out += command[i];
  }
  if (!placed) {
    out += L" \"" + address + L"\"";
  }
  return out;
}

}  // namespace

bool OpenWithSchemeHandler(std::string_view address) {
  const std::optional<std::wstring> wide = windows::Widen(address);
  if (!wide || !IsWebAddress(*wide)) {
    return false;
  }
  const ComScope com;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No error window, and done before returning: the answer is whether the start was made.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExW(&info) != 0;
}

bool OpenWithTypeHandler(std::string_view mimeType, std::string_view address) {
  const std::optional<std::wstring> wide = windows::Widen(address);
  const std::wstring extension = ExtensionOf(mimeType);
  if (!wide || !IsWebAddress(*wide) || extension.empty()) {
    return false;
  }
  DWORD length = 0;
  if (::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, extension.c_str(), L"open", nullptr,
                          &length) != S_FALSE ||
      length == 0) {
    return false;
  }
  std::wstring command(length, L'\0');
  if (::AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, extension.c_str(), L"open",
                          command.data(), &length) != S_OK) {
    return false;
  }
  command.resize(command.find(L'\0') == std::wstring::npos ? command.size() : command.find(L'\0'));
  std::wstring line = WithAddress(command, *wide);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace quivella
