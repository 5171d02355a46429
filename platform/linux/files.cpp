// Whole-file reads and writes over POSIX calls, and the temporary-directory query.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/new_file_names.h"

namespace quivella {
namespace {

// The longest single name the file systems we run on accept.
constexpr std::size_t kMaxNameLength = NAME_MAX;
// What a new file's name adds to the name it replaces.
constexpr std::size_t kTempNameExtra = 1 + kNewFileMark.size() + kRandomPart.size();
// The longest temporary directory the query gives, in bytes with its trailing '/': a longer one
// leaves the banks unwritten and the built-in copies in use, as it always has on Linux.
constexpr std::size_t kMaxTempPathLength = 254;

// A path split at its last '/': the directory with its trailing '/' (empty for a bare name) and
// the final name.
struct SplitPath {
  std::string_view directory;
  std::string_view name;
};

// Splits path, or gives nothing for a path no file can be made at: empty, holding a NUL, ending
// in '/', "." or "..", or with a final name longer than a file system accepts. Checked before
// anything is made beside the name: a name no file system accepts must not leave a stray file in
// the directory the path would have meant.
std::optional<SplitPath> SplitFilePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t slash = path.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  const std::string_view name = path.substr(directory.size());
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameLength) {
    return std::nullopt;
  }
  return SplitPath{directory, name};
}

// Returns the name of a new file for name without its random part: "." + name (shortened so
// that the whole fits a file system's limit) + kNewFileMark.
std::string NewFilePrefix(std::string_view name) {
  std::string prefix = ".";
  prefix += name.substr(0, std::min(name.size(), kMaxNameLength - kTempNameExtra));
  prefix += kNewFileMark;
  return prefix;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  int Get() const { return fd; }
  // Closes now and reports whether the close succeeded, which a write must check.
  bool Close() {
    const int open = std::exchange(fd, -1);
    return ::close(open) == 0;
  }

 private:
  int fd;
};

// Writes all of data, going on after short writes and interruptions.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads up to length bytes into out; stops early at end of file. Returns false on an error.
bool ReadUpTo(int fd, std::size_t length, std::string& out) {
  out.assign(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::read(fd, out.data() + got, length - got);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (n == 0) {
      break;  // the file shrank since its length was taken
    }
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace

bool WriteWholeFile(std::string_view path, std::string_view data) {
  const std::optional<SplitPath> split = SplitFilePath(path);
  if (!split) {
    return false;
  }
  std::string temp(split->directory);
  temp += NewFilePrefix(split->name);
  temp += kRandomPart;
  // mkostemp opens with O_CREAT | O_EXCL: it never opens a name that already stands there.
  FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.Get() < 0) {
    return false;
  }
  // Readable by all like a file created the ordinary way: the bytes are public (the program
  // carries them), and mkostemp's 0600 would only surprise whoever looks at the file.
  bool ok = ::fchmod(file.Get(), 0644) == 0 && WriteAll(file.Get(), data);
  ok = file.Close() && ok;
  if (ok) {
    ok = ::rename(temp.c_str(), std::string(path).c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
  }
  return ok;
}

std::optional<Bytes> ReadWholeFile(std::string_view path, std::size_t maxBytes) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // O_NONBLOCK so that a FIFO planted under the name cannot hold the open forever; it changes
  // nothing for a regular file.
  FileDescriptor file(
      ::open(std::string(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid() || status.st_size < 0 ||
      static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
    return std::nullopt;
  }
  // The length at open bounds the read, so a file that grows meanwhile cannot pass the cap.
  Bytes bytes;
  if (!ReadUpTo(file.Get(), static_cast<std::size_t>(status.st_size), bytes)) {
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
  const std::string directory = split->directory.empty() ? "." : std::string(split->directory);
  const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0) {
    return 0;
  }
  // The stream owns the descriptor from here on and closes it.
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(directoryFd), &::closedir);
  if (stream == nullptr) {
    ::close(directoryFd);
    return 0;
  }
  const std::string prefix = NewFilePrefix(split->name);
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !IsRandomPart(name.substr(prefix.size()))) {
      continue;
    }
    // Opened through the directory's descriptor and never followed, so the checks and the
    // removal are about the same name in the same directory.
    const FileDescriptor file(::openat(directoryFd, entry->d_name,
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || status.st_size < 0 ||
        static_cast<std::uintmax_t>(status.st_size) > contents.size()) {
      continue;
    }
    using namespace std::chrono;
    const system_clock::time_point modified{duration_cast<system_clock::duration>(
        seconds{status.st_mtim.tv_sec} + nanoseconds{status.st_mtim.tv_nsec})};
    // What an interrupted write leaves holds the start of what it was writing, and nothing else.
    std::string bytes;
    if (modified >= cutoff ||
        !ReadUpTo(file.Get(), static_cast<std::size_t>(status.st_size), bytes) ||
        !contents.starts_with(bytes)) {
      continue;
    }
    if (::unlinkat(directoryFd, entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  return removed;
}

std::optional<Text> QueryTempPath() {
  std::string directory = "/tmp";
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      directory = value;
      break;
    }
  }
  if (directory.back() != '/') {
    directory += '/';
  }
  if (directory.size() > kMaxTempPathLength) {
    return std::nullopt;
  }
  return directory;
}

}  // namespace quivella
