// Start-up, message loop, exit cleanup and shutdown of the program.
#include "app/program.h"

#include <utility>

#include "app/fatal_error.h"
#include "banks/bank_state.h"
#include "platform/http.h"
#include "search/apartment.h"

namespace quivella {

std::unique_ptr<RegexObject> Matcher;

namespace {

// The main window's controller, from the window's loading to the end of the program.
std::shared_ptr<WindowController> MainController;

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
  // The created event fetches the time page as soon as the window is built: its HTTP library
  // loads meanwhile on a thread of its own, which makes no request and decides nothing.
  StartLoadingHttpClient();
  EnterApartment();
}

// Takes the platform layer down: what is left of the window, the toolkit, the apartment.
void PlatformDown(FrontEnd& frontEnd) {
  frontEnd.Stop();
  MainController.reset();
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

WindowController& LoadMainWindow(FrontEnd& frontEnd, const EventWiring& wiring) {
  auto controller = std::make_shared<WindowController>(wiring);
  WindowPort* window = frontEnd.CreateMainWindow(controller);
  if (window == nullptr) {
    ReportFatalError(kWindowFailedMessage);
  }
  MainController = controller;
  SetCurrentWindowController(controller.get());
  controller->Created();
  if (CurrentWindowController() == controller.get()) {
    frontEnd.ShowMainWindow(*window);
  }
  return *controller;
}

void RunMessageLoop(FrontEnd& frontEnd) {
  if (CurrentWindowController() == nullptr) {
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
