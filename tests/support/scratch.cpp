// Scratch directories, environment overrides and file helpers for tests.
#include "tests/support/scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "tests/support/environment.h"

namespace quivella::testing {

// Tries up to 100 random names of 8 characters drawn from 36 letters and digits. path_ is set only
// when a name is new, and after 100 collisions the constructor throws, so a constructed object
// always owns a directory it created.
ScratchDirectory::ScratchDirectory() {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  // A directory that did not exist before is this test's alone: create_directory tells.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "quivella-test-";
    for (int k = 0; k < 8; ++k) {
      name += kLetters[random() % kLetters.size()];
    }
    if (std::filesystem::create_directory(temp / name)) {
      path_ = temp / name;
      return;
    }
  }
  throw std::runtime_error("no scratch directory could be made");
}

// The name goes through PathOf and the result through NarrowOf, so its bytes reach the file
// functions unchanged, e.g. "a.txt" gives path_ joined with "a.txt" in narrow form.
std::string ScratchDirectory::operator/(const std::string& name) const {
  return NarrowOf(path_ / PathOf(name));
}

// Every filesystem call here takes an error_code, so the destructor never throws; anything it
// cannot restore or remove is left behind silently.
ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Give back write permission a test may have taken away, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Permissions are added before increment descends into the entry, so a directory a test made
    // unreadable or unsearchable can still be entered. Links are skipped so a linked directory
    // elsewhere keeps its permissions.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The old value is read before the new one is set. A nullopt here means the variable was unset,
  // and the destructor unsets it again.
  old_ = GetVariable(name_);
  SetVariable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(name_, old_); }

std::filesystem::path PathOf(std::string_view narrow) {
  // Each byte is copied unchanged into a UTF-8 string, and NarrowOf copies them back, so
  // PathOf(NarrowOf(p)) names p again.
  return std::filesystem::path(std::u8string(narrow.begin(), narrow.end()));
}

std::string NarrowOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  // Binary mode keeps Windows from translating line ends, so the bytes are exactly those on disk.
  // An empty file gives an empty string, not nullopt.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult SameBytes(const std::optional<std::string>& actual,
                                     std::string_view expected) {
  if (!actual) {
    return ::testing::AssertionFailure() << "no bytes (the file cannot be read)";
  }
  if (*actual == expected) {
    return ::testing::AssertionSuccess();
  }
  // at counts the common prefix, e.g. "abcX" against "abcd" gives 3. When one block is a prefix of
  // the other, at is the shorter size, e.g. "ab" against "abc" gives 2.
  std::size_t at = 0;
  while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure() << actual->size() << " bytes where " << expected.size()
                                       << " were expected; first difference at offset " << at;
}

void PutFile(const std::filesystem::path& path, const std::string& bytes) {
  // trunc discards any earlier content. If the open fails, the stream stays failed and the write
  // does nothing.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The check comes after the write, so both a failed open and a short write throw.
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace quivella::testing
