// The query box's handler: the search of the bank in use for the typed text, shown in the
// current main window, and the searches it remembers (per bank text, for backspace and the
// empty query, which lists the whole bank).
#pragma once

namespace quivella {

class WindowController;

// Handles an edit of the query box: searches the bank in use for the typed text of the current
// main window, fills its result list and sets its count label 标签2 when the search gives a
// count.
void OnQueryChanged();

// Searches the empty query over the new bank once, while the window waits for input, so that
// clearing the box later shows the whole bank at once. The list and the label are not touched.
void PrepareEmptyQuery(WindowController& controller);

// Forgets the searches the query box's handler remembers; for measurements of searches that find
// nothing remembered.
void ForgetRecentSearches();

}  // namespace quivella
