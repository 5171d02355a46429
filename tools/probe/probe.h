// Subcommands of quivella-probe, the developer's command-line window onto the core.
#pragma once

#include <cstdio>
#include <string_view>

namespace quivella::probe {

// Runs the subcommand named by argv[1] with the arguments after it; returns the exit code.
int RunProbe(int argc, char** argv);

// Each subcommand takes the arguments after its own name and returns the exit code.
int RunRegex(int argc, char** argv);
int RunClock(int argc, char** argv);
int RunBank(int argc, char** argv);
int RunSearch(int argc, char** argv);

// Searches the bank read from file (closed here; null when it could not be opened, which
// shownPath names in the message) for the query typed as units, and prints the rows and the
// count label as UTF-8 lines.
int SearchBank(std::FILE* file, const char* shownPath, std::u16string_view typed);

}  // namespace quivella::probe
