// Ways to make a bank file unreadable for the bank selection's tests: the ones every system has
// stay in the test; the ones of one system (links, special files, other owners) come from
// unreadable_files_posix.cpp or unreadable_files_windows.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quivella::testing {

struct PlantedFile {
  const char* name;
  // Makes the file at path (which holds a bank) unreadable.
  std::function<void(const std::string& path)> plant;
  const char* skipped;  // why the case cannot run here, or nullptr
};

// Returns this system's ways; other names a readable file the planted ones may point at.
std::vector<PlantedFile> SystemUnreadableFiles(const std::string& other);

}  // namespace quivella::testing
