// Whole-file reads and writes over the W functions of Windows, and the temporary-directory query.
//
// Paths arrive in their narrow form (platform/paths.h) and reach the system as full "\\?\"
// paths, so Chinese names, spaces and paths past 260 characters work. No file is ever opened
// through a reparse point (a symbolic link or a junction standing under the name): every open
// takes the name itself, and a read refuses it. A link the system does not report as one (a Unix
// symbolic link under wine) is opened through; the clean-up of leftovers, which removes files,
// therefore also checks where each one opened really is before it removes it.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/new_file_names.h"
#include "platform/windows/wide.h"

namespace quivella {
namespace {

// The longest single name NTFS and the other file systems of Windows accept, in UTF-16 units.
constexpr std::size_t kMaxNameLength = 255;
// What a new file's name adds to the name it replaces.
constexpr std::size_t kTempNameExtra = 1 + kNewFileMark.size() + kRandomPart.size();
// How many random names a write tries before it gives up on finding a free one.
constexpr int kNameAttempts = 64;

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : owned(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (Valid()) {
      ::CloseHandle(owned);
    }
  }
  bool Valid() const { return owned != INVALID_HANDLE_VALUE && owned != nullptr; }
  HANDLE Get() const { return owned; }
  // Closes now and reports whether the close succeeded, which a write must check.
  bool Close() {
    const HANDLE open = owned;
    owned = INVALID_HANDLE_VALUE;
    return ::CloseHandle(open) != 0;
  }

 private:
  HANDLE owned;
};

// A path split at its last separator: the directory with its trailing separator (empty for a
// bare name) and the final name in UTF-16.
struct SplitPath {
  std::string_view directory;
  std::wstring name;
};

// Splits path, or gives nothing for a path no file can be made at: empty, holding a NUL, ending
// in a separator, "." or "..", with a final name longer than a file system accepts, or with a
// character Windows forbids in names (':' would name a stream of another file). Checked before
// anything is made beside the name.
std::optional<SplitPath> SplitFilePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view directory =
      separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
  std::optional<std::wstring> name = windows::Widen(path.substr(directory.size()));
  if (!name || name->empty() || *name == L"." || *name == L".." || name->size() > kMaxNameLength) {
    return std::nullopt;
  }
  for (const wchar_t c : *name) {
    if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) {
      return std::nullopt;
    }
  }
  return SplitPath{directory, std::move(*name)};
}

// Returns the name of a new file for name without its random part: "." + name (shortened so
// that the whole fits a file system's limit) + kNewFileMark.
std::wstring NewFilePrefix(const std::wstring& name) {
  std::wstring prefix = L".";
  prefix += name.substr(0, std::min(name.size(), kMaxNameLength - kTempNameExtra));
  prefix.append(kNewFileMark.begin(), kNewFileMark.end());
  return prefix;
}

// Returns six random letters and digits, the random part of a new file's name.
std::wstring RandomPart() {
  static constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, kRandomPart.size()> random{};
  ::BCryptGenRandom(nullptr, random.data(), static_cast<ULONG>(random.size()),
                    BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  std::wstring part;
  for (const unsigned char byte : random) {
    part += static_cast<wchar_t>(kAlphabet[byte % kAlphabet.size()]);
  }
  return part;
}

// Writes all of data, in pieces a DWORD can count.
bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(data.size(), DWORD{1} << 30));
    DWORD written = 0;
    if (::WriteFile(file, data.data(), piece, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    data.remove_prefix(written);
  }
  return true;
}

// Reads up to length bytes into out; stops early at end of file. Returns false on an error (a
// range another process has locked, among others).
bool ReadUpTo(HANDLE file, std::size_t length, std::string& out) {
  out.assign(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(length - got, DWORD{1} << 30));
    DWORD n = 0;
    if (::ReadFile(file, out.data() + got, piece, &n, nullptr) == 0) {
      return false;
    }
    if (n == 0) {
      break;  // the file shrank since its length was taken
    }
    got += n;
  }
  out.resize(got);
  return true;
}

// Opens path for access without following a reparse point. A read shares only reading: a file
// another process holds open for writing, or with no sharing at all, is a sharing violation
// and fails here.
HANDLE OpenExisting(const std::wstring& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Fills info for an open file and tells whether it is an ordinary file: on a disk, neither a
// directory nor a reparse point.
bool IsPlainFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) != 0 &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
}

// Where an open file or directory is: its volume's serial number and its path on that volume as
// the file system reports it, every link on the way that the system follows resolved.
struct Location {
  DWORD volume = 0;
  std::wstring path;
};

// Returns the location of an open file or directory, or nothing when the system cannot tell.
//
// The path comes from FileNameInfo (Vista on) rather than GetFinalPathNameByHandleW: both show a
// link's target, but wine's GetFinalPathNameByHandleW fails outright on paths past about 260
// characters, which would keep every leftover there.
std::optional<Location> LocationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info) == 0) {
    return std::nullopt;
  }
  // A FILE_NAME_INFO: the name's length in bytes, then the name, 32767 units at most.
  std::vector<DWORD> buffer(1 + 32768 * sizeof(wchar_t) / sizeof(DWORD));
  const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(DWORD));
  if (::GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), bytes) == 0) {
    return std::nullopt;
  }
  const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
  const std::size_t units = std::min<std::size_t>(name->FileNameLength / sizeof(wchar_t), 32767);
  return Location{info.dwVolumeSerialNumber, std::wstring(name->FileName, units)};
}

// Tells whether file is at the entry name of folder: then the file opened is the entry itself,
// not one a link standing under its name leads to. The folder's path is compared as Windows
// compares names, without regard to case; the entry's name exactly, since both sides have it as
// the folder stores it.
bool IsEntryOf(const Location& file, const Location& folder, std::wstring_view name) {
  std::wstring_view directory = folder.path;
  if (!directory.empty() && directory.back() == L'\\') {
    directory.remove_suffix(1);  // the volume's root, or a folder opened by "...\"
  }
  const std::wstring_view path = file.path;
  if (file.volume != folder.volume || path.size() != directory.size() + 1 + name.size() ||
      path[directory.size()] != L'\\' || path.substr(directory.size() + 1) != name) {
    return false;
  }
  return ::CompareStringOrdinal(path.data(), static_cast<int>(directory.size()), directory.data(),
                                static_cast<int>(directory.size()), TRUE) == CSTR_EQUAL;
}

// Converts a file time (100 ns steps since 1601) to the system clock's time.
std::chrono::system_clock::time_point ToTimePoint(const FILETIME& time) {
  constexpr std::int64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in file-time steps
  const auto ticks =
      static_cast<std::int64_t>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  using Steps = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  return std::chrono::system_clock::time_point{
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Steps{ticks - kUnixEpoch})};
}

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view data) {
  const std::optional<SplitPath> split = SplitFilePath(path);
  if (!split) {
    return false;
  }
  const std::optional<std::wstring> target = windows::FullWidePath(path);
  const std::optional<std::wstring> directory =
      windows::FullWidePath(split->directory.empty() ? std::string_view(".") : split->directory);
  if (!target || !directory) {
    return false;
  }
  std::wstring base = *directory;
  if (base.back() != L'\\') {
    base += L'\\';
  }
  base += NewFilePrefix(split->name);
  // CREATE_NEW never opens a name that already stands there, a link included; no sharing, so
  // nothing else reads or writes the new file while it is filled.
  std::wstring temp;
  HANDLE opened = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameAttempts && opened == INVALID_HANDLE_VALUE; ++attempt) {
    temp = base;
    temp += RandomPart();  // appended: GCC 12 warns (-Wrestrict) on the inlined concatenation
    opened = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  Handle file(opened);
  if (!file.Valid()) {
    return false;
  }
  bool ok = WriteAll(file.Get(), data);
  ok = file.Close() && ok;
  // The rename replaces the name itself: a link standing there is replaced, not written
  // through; a directory there, or a file another process holds without delete sharing, fails.
  if (ok) {
    ok = ::MoveFileExW(temp.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  if (!ok) {
    ::DeleteFileW(temp.c_str());
  }
  return ok;
}

std::optional<Bytes> ReadWholeFile(std::string_view path, std::size_t maxBytes) {
  const std::optional<std::wstring> wide = windows::FullWidePath(path);
  if (!wide) {
    return std::nullopt;
  }
  const Handle file(OpenExisting(*wide, GENERIC_READ));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.Valid() || !IsPlainFile(file.Get(), info) || SizeOf(info) > maxBytes) {
    return std::nullopt;
  }
  // The length at open bounds the read, so a file that grows meanwhile cannot pass the cap.
  Bytes bytes;
  if (!ReadUpTo(file.Get(), static_cast<std::size_t>(SizeOf(info)), bytes)) {
    return std::nullopt;
  }
  return bytes;
}

std::size_t RemoveLeftoverNewFiles(std::string_view path, std::string_view contents,
                                   std::chrono::system_clock::time_point cutoff) {
  const std::optional<SplitPath> split = SplitFilePath(path);
  if (!split) {
    return 0;
  }
  std::optional<std::wstring> directory =
      windows::FullWidePath(split->directory.empty() ? std::string_view(".") : split->directory);
  if (!directory) {
    return 0;
  }
  if (directory->back() != L'\\') {
    *directory += L'\\';
  }
  const std::wstring prefix = NewFilePrefix(split->name);
  // Each file's location is held against the directory's own, found the same way, so that a
  // link anywhere above the directory, or a short (8.3) name in its path, shows in both alike.
  const Handle folder(::CreateFileW(directory->c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::optional<Location> folderLocation =
      folder.Valid() ? LocationOf(folder.Get()) : std::nullopt;
  if (!folderLocation) {
    return 0;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((*directory + prefix + L"*").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return 0;
  }
  std::size_t removed = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (!name.starts_with(prefix) || !IsRandomPart(name.substr(prefix.size()))) {
      continue;
    }
    // Opened as the name itself, never followed, and removed through the same handle once its
    // location shows it is the entry itself: the checks and the removal are about one file, and
    // that file is the one the name stands for.
    const Handle file(OpenExisting(*directory + std::wstring(name), GENERIC_READ | DELETE));
    BY_HANDLE_FILE_INFORMATION info{};
    std::string bytes;
    if (!file.Valid() || !IsPlainFile(file.Get(), info) || SizeOf(info) > contents.size() ||
        ToTimePoint(info.ftLastWriteTime) >= cutoff ||
        !ReadUpTo(file.Get(), static_cast<std::size_t>(SizeOf(info)), bytes) ||
        !contents.starts_with(bytes)) {
      continue;
    }
    const std::optional<Location> location = LocationOf(file.Get());
    if (!location || !IsEntryOf(*location, *folderLocation, name)) {
      continue;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                     sizeof disposition) != 0) {
      ++removed;
    }
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
  return removed;
}

std::optional<Text> QueryTempPath() {
  std::wstring wide(MAX_PATH + 1, L'\0');
  DWORD length = ::GetTempPathW(static_cast<DWORD>(wide.size()), wide.data());
  if (length >= wide.size()) {
    wide.assign(length, L'\0');  // the length needed, with its NUL
    length = ::GetTempPathW(static_cast<DWORD>(wide.size()), wide.data());
  }
  if (length == 0 || length >= wide.size()) {
    return std::nullopt;
  }
  wide.resize(length);
  std::string directory = windows::Narrow(wide);
  if (directory.back() != '\\' && directory.back() != '/') {
    directory += '\\';
  }
  return directory;
}

}  // namespace quivella
