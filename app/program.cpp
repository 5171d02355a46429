// Start-up, message loop, exit cleanup and shutdown of the program.
#include "app/program.h"

#include <utility>

#include "app/fatal_error.h"
#include "banks/bank_state.h"
#include "search/apartment.h"

namespace quivella {

std::unique_ptr<RegexObject> Matcher;

namespace {

// Releases a text's storage, not only its contents.
void Release(Text& text) {
  if (!text.empty() || text.capacity() > 0) {
    Text().swap(text);
  }
}

// Brings up the platform layer: memory handler, the toolkit, the component apartment.
void PlatformUp(FrontEnd& frontEnd) {
  InstallMemoryHandler();
  SetErrorBoxFrontEnd(&frontEnd);
  frontEnd.Start();
  EnterApartment();
}

// Takes the platform layer down: what is left of the window, the toolkit, the apartment.
void PlatformDown(FrontEnd& frontEnd) {
  frontEnd.Stop();
  SetErrorBoxFrontEnd(nullptr);
  LeaveApartment();
}

// Closes the dispatch and runs the exit cleanup once.
void ShutDown(FrontEnd& frontEnd) {
  CloseDispatch();
  if (const ExitCleanup cleanup = std::exchange(ExitCleanupSlot, nullptr)) {
    cleanup();
  }
  PlatformDown(frontEnd);
}

}  // namespace

ShellWindow& LoadMainWindow(FrontEnd& frontEnd, const EventWiring& wiring) {
  ShellWindow* window = frontEnd.CreateMainWindow(wiring);
  if (window == nullptr) {
    ReportFatalError(kWindowFailedMessage);
  }
  SetCurrentShellWindow(window);
  window->RaiseCreated();
  if (CurrentShellWindow() == window) {
    frontEnd.ShowMainWindow(*window);
  }
  return *window;
}

void RunMessageLoop(FrontEnd& frontEnd) {
  if (CurrentShellWindow() == nullptr) {
    return;
  }
  frontEnd.RunMessageLoop();
}

void OnProgramExit() {
  Release(TempDir);
  Release(BankPath);
  Release(BankText);
  if (Matcher != nullptr) {
    Matcher->Destroy();
    Matcher.reset();
  }
}

void StartProgramWith(FrontEnd& frontEnd, const EventWiring& wiring) {
  PlatformUp(frontEnd);
  Matcher = std::make_unique<RegexObject>();
  ExitCleanupSlot = &OnProgramExit;
  LoadMainWindow(frontEnd, wiring);
  RunMessageLoop(frontEnd);
  ShutDown(frontEnd);
}

}  // namespace quivella
