// Writing the embedded banks into the temporary directory at start.
#pragma once

#include "platform/text.h"

namespace quivella {

// Returns the system's temporary directory with its trailing separator, or 255 blanks when the
// system names none the program can use (QueryTempPath in platform/files.h: on Linux one longer
// than 254 bytes; on Windows a path of any length serves).
Text QueryTempDirectory();

// Handles the main window's created event: sets TempDir, removes the new bank files an
// interrupted write left there over a minute ago, writes both bank files into it and selects
// the bank in use.
void ExtractBanks();

}  // namespace quivella
