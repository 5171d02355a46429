// The event dispatch, the program's wiring table, the window's events and the query box's
// handler.
#include "app/event_wiring.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "app/program.h"
#include "app/shell_window.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "platform/cp936.h"
#include "search/query_search.h"

namespace quivella {
namespace {

// Open from start-up on; closed for good by the shutdown sequence or a fatal-error report.
bool DispatchOpen = true;

// The main window while it exists and has not been closed.
ShellWindow* TheMainWindow = nullptr;

// The recent searches over the bank in use, so that backspace and the empty query, which lists
// the whole bank, show their rows without searching again.
SearchMemory RecentSearches;

// Returns what a search may take for granted of BankText: only a selection changes it, and every
// selection counts up LastSelection.serial.
SearchContext BankSearchContext() { return {LastSelection.serial, &RecentSearches}; }

// Searches the empty query over the new bank once, while the window waits for input, so that
// clearing the box later shows the whole bank at once. The list and the label are not touched.
void PrepareEmptyQuery(ShellWindow& window) {
  window.PostTask([&window] {
    if (IsDispatchOpen() && !window.IsClosing() && Matcher != nullptr) {
      RunQuerySearch(*Matcher, BankText, Text(), BankSearchContext());
    }
  });
}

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

ShellWindow::~ShellWindow() {
  if (TheMainWindow == this) {
    TheMainWindow = nullptr;
  }
}

void ShellWindow::RaiseCreated() { RaiseSelecting(handlers.created); }

void ShellWindow::RaiseQueryEdited() {
  searched = searched || (IsDispatchOpen() && handlers.textChanged != nullptr);
  Dispatch(handlers.textChanged);
}

void ShellWindow::RaiseTimerTick() { RaiseSelecting(handlers.periodic); }

// When handler selected a bank, the timer is set for a few seconds after the next whole hour of
// the time the selection read, and when the bank text changed after the query has been searched,
// the query runs again through the same handler as a keystroke, so the list shows the new bank's
// rows. Until the query has been searched a new bank runs no search, so the window opens with an
// empty list and an empty count label.
void ShellWindow::RaiseSelecting(Handler handler) {
  const std::uint64_t before = LastSelection.serial;
  Dispatch(handler);
  if (LastSelection.serial == before || IsClosing()) {
    return;
  }
  RestartTimer(NextTickDelay(LastSelection.clock.time));
  if (searched && LastSelection.bankTextChanged) {
    Dispatch(handlers.textChanged);
  }
  PrepareEmptyQuery(*this);
}

ShellWindow* CurrentShellWindow() {
  return TheMainWindow != nullptr && !TheMainWindow->IsClosing() ? TheMainWindow : nullptr;
}

void SetCurrentShellWindow(ShellWindow* window) { TheMainWindow = window; }

void OnQueryChanged() {
  ShellWindow* shown = CurrentShellWindow();
  if (shown == nullptr) {
    return;  // an edit that arrives while the window is being closed
  }
  ShellWindow& window = *shown;
  const Text query = FromUtf16WithPrivateUse(window.QueryText());
  std::optional<SearchResult> result =
      RunQuerySearch(*Matcher, BankText, query, BankSearchContext());
  // An invalid query leaves the list empty and the label with its text.
  if (!result) {
    window.ShowRows(nullptr);
    return;
  }
  window.ShowRows(std::move(result->rows));
  window.SetCountCaption(ToUtf16Unterminated(result->label));
}

void ForgetRecentSearches() { RecentSearches = SearchMemory(); }

}  // namespace quivella
