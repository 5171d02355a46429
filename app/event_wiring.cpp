// The event dispatch and the program's wiring table.
#include "app/event_wiring.h"

#include "app/query_handler.h"
#include "banks/bank_selection.h"
#include "banks/extraction.h"

namespace quivella {
namespace {

// Open from start-up on; closed for good by the shutdown sequence or a fatal-error report.
bool DispatchOpen = true;

}  // namespace

const EventWiring& ProgramWiring() {
  static const EventWiring wiring{&ExtractBanks, &OnQueryChanged, &OnTimerTick};
  return wiring;
}

void Dispatch(Handler handler) {
  if (DispatchOpen && handler != nullptr) {
    handler();
  }
}

void CloseDispatch() { DispatchOpen = false; }

bool IsDispatchOpen() { return DispatchOpen; }

}  // namespace quivella
