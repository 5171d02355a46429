// The POSIX ways to make a bank file unreadable: a symbolic link, a FIFO, another user's file,
// a file without read permission.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/banks/unreadable_files.h"

namespace quivella::testing {

std::vector<PlantedFile> SystemUnreadableFiles(const std::string& other) {
  namespace fs = std::filesystem;
  const bool root = ::geteuid() == 0;
  return {
      {"symbolic link",
       [other](const std::string& path) {
         fs::remove(path);
         fs::create_symlink(other, path);
       },
       nullptr},
      {"FIFO",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
       },
       nullptr},
      // Only root can give a file away; permission bits do not stop root from reading.
      {"another user's file",
       [](const std::string& path) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); },
       root ? nullptr : "not root"},
      {"unreadable", [](const std::string& path) { fs::permissions(path, fs::perms::none); },
       root ? "as root" : nullptr},
  };
}

}  // namespace quivella::testing
