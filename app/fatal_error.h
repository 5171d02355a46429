// Fatal-error reporting: a memory request that cannot be met, a main window that cannot be
// created, or no code page 936 converter. The report closes the event dispatch, shows a modal
// error box with no owner (the front end's), empties the exit-cleanup slot and ends the process
// with exit code -1.
#pragma once

#include <string>

#include "platform/text.h"

namespace quivella {

class FrontEnd;

// The messages of the fatal errors, in code page 936.
extern const Text kOutOfMemoryMessage;   // "内存不足，程序无法继续运行。"
extern const Text kWindowFailedMessage;  // "无法创建主窗口。"
// "缺少代码页 936 的转换器，程序无法继续运行。"
extern const Text kConverterMissingMessage;

// The exit cleanup routine; filled by StartProgram, emptied when it runs or on a fatal error,
// which ends the process without it.
using ExitCleanup = void (*)();
extern ExitCleanup ExitCleanupSlot;

// Shows message in a modal error box and returns when it is dismissed.
using FatalErrorBox = void (*)(const Text& message);
// Replaces the error box, so tests never block on it; nullptr restores the real box.
void SetFatalErrorBox(FatalErrorBox box);
// Makes frontEnd's box the real one; with none (nullptr) the message goes to standard error.
void SetErrorBoxFrontEnd(FrontEnd* frontEnd);

// Returns message as the box shows it: the fatal messages above from UTF-16 texts of their own,
// without the code page 936 converter, which may be missing or need memory that has run out.
std::u16string FatalMessageText(const Text& message);

// Reports a fatal error and ends the process with exit code -1, without the exit cleanup. On
// the user-interface thread it shows the box first, once; on any other thread it ends the
// process at once, without touching the toolkit.
[[noreturn]] void ReportFatalError(const Text& message);

// Reports a fatal error as ReportFatalError does, but writes the message to standard error in
// place of the box: for a failure that leaves no display to show a box on.
[[noreturn]] void ReportFatalErrorWithoutBox(const Text& message);

// Routes every memory request that cannot be met, on any thread, to ReportFatalError, keeping a
// reserve that is given back first so the error box itself can be built: the new handler for
// the program's own requests, and the terminate handler for std::bad_alloc that the toolkit
// throws for its own. The terminate handler also reports a missing code page 936 converter
// (ConverterUnavailable) as what it is. The calling thread becomes the user-interface thread:
// call it there, before the toolkit starts.
void InstallMemoryHandler();

}  // namespace quivella
