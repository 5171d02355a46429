// Setting a variable of the process's environment, as each system does it (private to
// tests/support).
#pragma once

#include <optional>
#include <string>

namespace quivella::testing {

// Returns the value of the variable name, or nothing when it is not set. Names and values are
// UTF-8 on Windows (the narrow form of platform/paths.h), bytes on Linux.
std::optional<std::string> GetVariable(const std::string& name);
// Sets the variable name to value, or removes it when there is no value.
void SetVariable(const std::string& name, const std::optional<std::string>& value);

}  // namespace quivella::testing
