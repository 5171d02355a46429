// Setting a variable of the process's environment, as each system does it (private to
// tests/support).
#pragma once

#include <optional>
#include <string>

namespace quivella::testing {

// Sets the variable name to value, or removes it when there is no value.
void SetVariable(const std::string& name, const std::optional<std::string>& value);

}  // namespace quivella::testing
