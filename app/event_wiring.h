// The event dispatch of the application shell: the three events that reach the program's own
// code, the fixed table that routes them to their handlers, and the open/closed switch that
// stops every handler once shutdown or a fatal-error report has begun. The handlers: ExtractBanks
// (banks/extraction.h), OnQueryChanged (app/query_handler.h), OnTimerTick
// (banks/bank_selection.h).
#pragma once

namespace quivella {

// An event handler: no arguments, no result.
using Handler = void (*)();

// Which handler each of the three events runs.
struct EventWiring {
  Handler created = nullptr;      // the main window's created event
  Handler textChanged = nullptr;  // every edit of the query box 编辑框1
  Handler periodic = nullptr;     // every tick of the timer 时钟1
};

// Returns the program's wiring: created -> ExtractBanks, text changed -> OnQueryChanged,
// periodic -> OnTimerTick.
const EventWiring& ProgramWiring();

// Runs handler when the dispatch is open; does nothing once it has closed.
void Dispatch(Handler handler);
// Closes the dispatch for good: no handler runs afterwards, also not from a nested event loop.
void CloseDispatch();
bool IsDispatchOpen();

}  // namespace quivella
