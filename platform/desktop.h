// Opening a web address with the programs the desktop has registered for it.
//
// On Linux GIO finds the programs by the desktop's own rules (defaults and added associations in
// the mimeapps.list files, the desktop entries of the XDG data directories, desktop ids in
// subfolders) and starts them from their desktop entries. On Windows the shell starts the
// program registered for the address's scheme, and the program registered for a type's file
// extension (".htm" for text/html) is found in the registry's associations. A start counts only
// when it was made: a desktop with no program registered fails, where handing the address to an
// opener program would count as done before that program found out.
#pragma once

#include <string_view>

namespace quivella {

// Starts the desktop's default program for the scheme of address (x-scheme-handler/http for an
// http address) with address. Returns whether it was started.
bool OpenWithSchemeHandler(std::string_view address);

// Starts the desktop's program for documents of mimeType that takes web addresses, with
// address. Returns whether it was started.
bool OpenWithTypeHandler(std::string_view mimeType, std::string_view address);

}  // namespace quivella
