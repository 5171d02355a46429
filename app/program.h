// The frame of the whole program, free of any toolkit: start-up order, the global
// regular-expression object, the exit cleanup, the message loop and the shutdown sequence. The
// front end (app/front_end.h) does the toolkit's part of each step.
//
// Start-up: the memory handler, the toolkit, the component apartment; Matcher created;
// OnProgramExit put in the exit-cleanup slot; the main window loaded (built hidden, created event
// handled, then shown); the message loop. Shutdown: dispatch closed, the exit cleanup run once,
// the toolkit and the apartment down.
#pragma once

#include <memory>

#include "app/event_wiring.h"
#include "app/front_end.h"
#include "app/window_controller.h"
#include "search/regex_object.h"

namespace quivella {

// The one regular-expression object, from before the main window is created until the exit
// cleanup.
extern std::unique_ptr<RegexObject> Matcher;

// Runs the program from start-up to the end of the shutdown sequence with the system's front
// end; each front end's library defines it.
void StartProgram();

// Runs the same sequence with frontEnd and wiring's handlers.
void StartProgramWith(FrontEnd& frontEnd, const EventWiring& wiring = ProgramWiring());

// Creates the main window with a controller of its own for wiring's handlers, raises its created
// event and, once the handler has returned, shows and activates it. A window that cannot be
// created is fatal. Returns the window's controller, which lives until the next window is loaded
// or the program ends, and at least as long as its window.
WindowController& LoadMainWindow(FrontEnd& frontEnd, const EventWiring& wiring);

// Takes and dispatches messages until the main window is gone; skipped when no window exists.
void RunMessageLoop(FrontEnd& frontEnd);

// Releases TempDir, BankPath and BankText and destroys Matcher.
void OnProgramExit();

}  // namespace quivella
