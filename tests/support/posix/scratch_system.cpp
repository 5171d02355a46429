// The environment and the file-size limit over POSIX calls.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/environment.h"
#include "tests/support/scratch.h"

namespace quivella::testing {

// The value is copied into the returned string, since getenv's storage may change on a later
// setenv.
std::optional<std::string> GetVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

// SIGXFSZ is ignored so that a write past the lowered soft limit fails with an error instead of
// killing the test process; the hard limit stays as it was.
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = old_;
  lowered.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &lowered);
}

// Restores the saved limit and the previous handler.
FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace quivella::testing
