// The event dispatch, the program's wiring table and the query box's handler.
#include "app/event_wiring.h"

#include <QLineEdit>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "app/main_window.h"
#include "app/program.h"
#include "app/result_list_model.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "platform/cp936.h"
#include "search/query_search.h"

namespace quivella {
namespace {

// Open from start-up on; closed for good by the shutdown sequence or a fatal-error report.
bool DispatchOpen = true;

// The recent searches over the bank in use, so that backspace and the empty query, which lists
// the whole bank, show their rows without searching again.
SearchMemory RecentSearches;

// Returns what a search may take for granted of BankText: only a selection changes it, and every
// selection counts up LastSelection.serial.
SearchContext BankSearchContext() { return {LastSelection.serial, &RecentSearches}; }

// Searches the empty query over the new bank once, while the window waits for input, so that
// clearing the box later shows the whole bank at once. The list and the label are not touched.
void PrepareEmptyQuery(MainWindow& window) {
  QTimer::singleShot(0, &window, [&window] {
    if (IsDispatchOpen() && !window.IsClosing() && Matcher != nullptr) {
      RunQuerySearch(*Matcher, BankText, Text(), BankSearchContext());
    }
  });
}

// Runs handler through the dispatch and, when it selected a bank, brings the window up to date
// with that selection: the timer is set for a few seconds after the next whole hour of the time
// the selection read, and when the bank text changed after the query has been searched, the query
// runs again through the same handler as a keystroke, so the list shows the new bank's rows.
void DispatchSelecting(MainWindow& window, Handler handler, Handler requery, bool searched) {
  const std::uint64_t before = LastSelection.serial;
  Dispatch(handler);
  if (LastSelection.serial == before || window.IsClosing()) {
    return;
  }
  window.Timer()->start(NextTickDelay(LastSelection.clock.time));
  if (searched && LastSelection.bankTextChanged) {
    Dispatch(requery);
  }
  PrepareEmptyQuery(window);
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

void ConnectEvents(MainWindow& window, const EventWiring& wiring) {
  // Whether the query has been searched in this window; until then a new bank runs no search,
  // so the window opens with an empty list and an empty count label.
  const auto searched = std::make_shared<bool>(false);
  QObject::connect(&window, &MainWindow::Created, &window, [&window, wiring, searched] {
    DispatchSelecting(window, wiring.created, wiring.textChanged, *searched);
  });
  // textEdited comes with every user edit (typing, deleting, paste, cut, undo, redo) and never
  // from a text set by the program, so nothing fires at start-up.
  QObject::connect(window.QueryBox(), &QLineEdit::textEdited, &window, [wiring, searched] {
    *searched = *searched || (IsDispatchOpen() && wiring.textChanged != nullptr);
    Dispatch(wiring.textChanged);
  });
  QObject::connect(window.Timer(), &QTimer::timeout, &window, [&window, wiring, searched] {
    DispatchSelecting(window, wiring.periodic, wiring.textChanged, *searched);
  });
}

void OnQueryChanged() {
  MainWindow* shown = CurrentMainWindow();
  if (shown == nullptr) {
    return;  // an edit that arrives while the window is being closed
  }
  MainWindow& window = *shown;
  const QString typed = window.QueryText();
  const Text query = FromUtf16WithPrivateUse(
      std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()),
                          static_cast<std::size_t>(typed.size())));
  // An invalid query leaves the list empty and the label with its text.
  if (const std::optional<Text> count =
          RunQuerySearch(*Matcher, BankText, query, window.ResultList(), BankSearchContext())) {
    window.SetCountCaption(QString::fromStdU16String(ToUtf16Unterminated(*count)));
  }
}

void ForgetRecentSearches() { RecentSearches = SearchMemory(); }

}  // namespace quivella
