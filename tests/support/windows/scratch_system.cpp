// The environment on Windows, in UTF-16: the C runtime's copy, which getenv reads, and the
// process's own, which the system's functions (GetTempPathW among them) read; _wputenv_s sets
// both. The narrow functions would read the UTF-8 names in the system's ANSI code page.
#include <windows.h>

#include <cstdlib>

#include "tests/support/environment.h"
#include "tests/support/scratch.h"

namespace quivella::testing {

std::optional<std::string> GetVariable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(PathOf(name).wstring().c_str());
  return value == nullptr ? std::nullopt
                          : std::optional<std::string>(NarrowOf(std::filesystem::path(value)));
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  ::_wputenv_s(PathOf(name).wstring().c_str(), value ? PathOf(*value).wstring().c_str() : L"");
}

}  // namespace quivella::testing
