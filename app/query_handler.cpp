// The query box's handler and the searches it remembers.
#include "app/query_handler.h"

#include <optional>
#include <utility>

#include "app/program.h"
#include "app/window_controller.h"
#include "app/window_port.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "platform/cp936.h"
#include "search/query_search.h"

namespace quivella {
namespace {

// The recent searches over the bank in use, so that backspace and the empty query, which lists
// the whole bank, show their rows without searching again.
SearchMemory RecentSearches;

// Returns what a search may take for granted of BankText: only a selection changes it, and every
// selection counts up LastSelection.serial.
SearchContext BankSearchContext() { return {LastSelection.serial, &RecentSearches}; }

}  // namespace

void OnQueryChanged() {
  WindowController* controller = CurrentWindowController();
  if (controller == nullptr) {
    return;  // an edit that arrives while the window is being closed
  }
  const Text query = FromUtf16WithPrivateUse(controller->Window()->QueryText());
  std::optional<SearchResult> result =
      RunQuerySearch(*Matcher, BankText, query, BankSearchContext());
  // An invalid query leaves the list empty and the label with its text.
  if (!result) {
    controller->ShowSearch(nullptr);
    return;
  }
  controller->ShowSearch(std::move(result->rows));
  controller->ShowCount(ToUtf16Unterminated(result->label));
}

void PrepareEmptyQuery(WindowController& controller) {
  WindowPort* window = controller.Window();
  if (window == nullptr) {
    return;
  }
  window->PostTask([&controller] {
    if (IsDispatchOpen() && !controller.IsClosing() && Matcher != nullptr) {
      RunQuerySearch(*Matcher, BankText, Text(), BankSearchContext());
    }
  });
}

void ForgetRecentSearches() { RecentSearches = SearchMemory(); }

}  // namespace quivella
