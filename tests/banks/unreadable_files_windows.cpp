// The Windows ways to make a bank file unreadable. None beyond the ones every system has yet:
// a file another process holds open without sharing (a sharing violation) is the Windows case
// the platform's own tests cover.
#include "tests/banks/unreadable_files.h"

namespace quivella::testing {

std::vector<PlantedFile> SystemUnreadableFiles(const std::string&) { return {}; }

}  // namespace quivella::testing
