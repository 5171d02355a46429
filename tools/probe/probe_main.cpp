// quivella-probe: drives pieces of the core from the command line, for checks against
// references and for looking at behaviour without the window. The subcommands' dispatch; each
// system's entry point (main_linux.cpp, main_windows.cpp) hands it the arguments as UTF-8.
#include <cstdio>
#include <cstring>

#include "tools/probe/probe.h"

namespace {

int Usage() {
  std::fputs(
      "usage: quivella-probe regex                 (JSON Lines cases on standard input)\n"
      "       quivella-probe clock URL\n"
      "       quivella-probe bank URL\n"
      "       quivella-probe search BANKFILE QUERY\n",
      stderr);
  return 2;
}

}  // namespace

namespace quivella::probe {

int RunProbe(int argc, char** argv) {
  if (argc < 2) {
    return Usage();
  }
  const char* command = argv[1];
  if (std::strcmp(command, "regex") == 0) {
    return RunRegex(argc - 2, argv + 2);
  }
  if (std::strcmp(command, "clock") == 0) {
    return RunClock(argc - 2, argv + 2);
  }
  if (std::strcmp(command, "bank") == 0) {
    return RunBank(argc - 2, argv + 2);
  }
  if (std::strcmp(command, "search") == 0) {
    return RunSearch(argc - 2, argv + 2);
  }
  return Usage();
}

}  // namespace quivella::probe
