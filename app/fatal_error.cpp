// Fatal-error reporting and the memory handler.
#include "app/fatal_error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>

#include "app/event_wiring.h"
#include "app/front_end.h"
#include "platform/cp936.h"
#include "platform/paths.h"
#include "search/apartment.h"

namespace quivella {

ExitCleanup ExitCleanupSlot = nullptr;

// The messages in code page 936, spelt as bytes so that building them needs no conversion.
const Text kOutOfMemoryMessage =
    "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xAC\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xBC\xCC\xD0\xF8"
    "\xD4\xCB\xD0\xD0\xA1\xA3";
const Text kWindowFailedMessage =
    "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xD6\xF7\xB4\xB0\xBF\xDA\xA1\xA3";
const Text kConverterMissingMessage =
    "\xC8\xB1\xC9\xD9\xB4\xFA\xC2\xEB\xD2\xB3 936 \xB5\xC4\xD7\xAA\xBB\xBB\xC6\xF7\xA3\xAC"
    "\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xBC\xCC\xD0\xF8\xD4\xCB\xD0\xD0\xA1\xA3";

std::u16string FatalMessageText(const Text& message) {
  if (message == kOutOfMemoryMessage) {
    return u"内存不足，程序无法继续运行。";
  }
  if (message == kWindowFailedMessage) {
    return u"无法创建主窗口。";
  }
  if (message == kConverterMissingMessage) {
    return u"缺少代码页 936 的转换器，程序无法继续运行。";
  }
  return ToUtf16Unterminated(message);
}

namespace {

constexpr std::size_t kMemoryReserveBytes = 1 << 20;

// The memory handlers are process-wide, and the toolkit's own threads allocate too (the X
// connection's reader, for one); these may be reached from any thread at once.
// Given back when memory runs out on the user-interface thread, so the error box can be built.
std::atomic<char*> MemoryReserve{nullptr};
// Set by the first report; a second one, from any thread, ends the process at once.
std::atomic<bool> Reporting{false};
// The thread that installed the handlers: the user-interface thread, the only one that may
// touch the toolkit. Set before the toolkit starts any thread of its own.
std::atomic<std::thread::id> UiThread{};

// Gives the reserve back; only one caller frees it.
void ReleaseMemoryReserve() { delete[] MemoryReserve.exchange(nullptr); }

// Ends the process with the fatal exit code, at once: no exit cleanup, no destructors, no
// toolkit. The state of the process cannot be trusted any more.
[[noreturn]] void EndFatally() { std::_Exit(-1); }

// The front end whose box is the real one; none before start-up and after shutdown.
FrontEnd* BoxFrontEnd = nullptr;

// Writes message to standard error, where a user who started the program from a terminal sees
// it when no box can be shown.
void WriteFatalMessage(const Text& message) {
  std::fprintf(stderr, "quivella: %s\n", PathFromUtf16(FatalMessageText(message)).c_str());
}

// Shows the real error box: the front end's, modal, with no owner window.
void ShowFatalErrorBox(const Text& message) {
  if (BoxFrontEnd == nullptr) {
    WriteFatalMessage(message);
    return;
  }
  BoxFrontEnd->ShowErrorBox(FatalMessageText(message));
}

FatalErrorBox Box = &ShowFatalErrorBox;

void OnMemoryExhausted() {
  ReleaseMemoryReserve();
  ReportFatalError(kOutOfMemoryMessage);
}

// Ends the process on an exception nothing caught. The toolkit reports a failed allocation of
// its own by throwing std::bad_alloc past the new handler; that is the same fatal error. A
// conversion throws ConverterUnavailable when ICU has no code page 936 converter: nothing the
// program shows or searches can work then, so that is fatal too, under its own name.
[[noreturn]] void OnUncaughtException() {
  if (const std::exception_ptr exception = std::current_exception()) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
      ReleaseMemoryReserve();
      ReportFatalError(kOutOfMemoryMessage);
    } catch (const ConverterUnavailable&) {
      ReportFatalError(kConverterMissingMessage);
    } catch (...) {
    }
  }
  std::abort();
}

// Reports a fatal error with show(message) and ends the process: on the user-interface thread
// only, once, with the dispatch closed and the exit cleanup left out.
[[noreturn]] void Report(const Text& message, FatalErrorBox show) {
  // Only the user-interface thread may show the box or touch the shell's state; any other
  // thread ends the process as it is.
  if (std::this_thread::get_id() != UiThread.load()) {
    EndFatally();
  }
  // A failure while the box is being shown (memory running out again) ends at once.
  if (!Reporting.exchange(true)) {
    CloseDispatch();
    show(message);
  }
  ExitCleanupSlot = nullptr;
  LeaveApartment();
  std::fflush(nullptr);
  EndFatally();
}

}  // namespace

void SetFatalErrorBox(FatalErrorBox box) { Box = box != nullptr ? box : &ShowFatalErrorBox; }

void SetErrorBoxFrontEnd(FrontEnd* frontEnd) { BoxFrontEnd = frontEnd; }

void ReportFatalError(const Text& message) { Report(message, Box); }

void ReportFatalErrorWithoutBox(const Text& message) { Report(message, &WriteFatalMessage); }

void InstallMemoryHandler() {
  UiThread.store(std::this_thread::get_id());
  if (MemoryReserve.load() == nullptr) {
    MemoryReserve.store(new char[kMemoryReserveBytes]);
  }
  std::set_new_handler(&OnMemoryExhausted);
  std::set_terminate(&OnUncaughtException);
}

}  // namespace quivella
