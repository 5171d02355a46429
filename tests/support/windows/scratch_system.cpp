// The environment on Windows: the C runtime's copy, which getenv reads, and the process's own,
// which the system's functions (GetTempPathW among them) read; _putenv_s sets both.
#include <cstdlib>

#include "tests/support/environment.h"

namespace quivella::testing {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace quivella::testing
