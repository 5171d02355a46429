// The main window's controller: the window's events, the bank selection's part in the window,
// and what a reader hears of the count.
#include "app/window_controller.h"

#include <cstdint>
#include <utility>

#include "app/program.h"
#include "app/query_handler.h"
#include "app/window_description.h"
#include "app/window_port.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"

namespace quivella {
namespace {

// The main window's controller while the window exists and has not been closed.
WindowController* TheController = nullptr;

// Returns UTF-8 text (the window's description's) as UTF-16.
std::u16string FromUtf8(std::string_view text) {
  std::u16string wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t point = length == 1   ? byte
                     : length == 2 ? byte & 0x1Fu
                     : length == 3 ? byte & 0x0Fu
                                   : byte & 0x07u;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    if (point >= 0x10000) {
      point -= 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(point));
    }
    i += length;
  }
  return wide;
}

}  // namespace

WindowController::~WindowController() {
  if (TheController == this) {
    TheController = nullptr;
  }
}

void WindowController::Created() { RaiseSelecting(handlers.created); }

void WindowController::QueryEdited() {
  searched = searched || (IsDispatchOpen() && handlers.textChanged != nullptr);
  // Every edit puts off an announcement still waiting.
  if (announcementPending && window != nullptr && !closing) {
    window->StartAnnouncementWait(kAnnounceSettle);
  }
  Dispatch(handlers.textChanged);
}

void WindowController::TimerTick() { RaiseSelecting(handlers.periodic); }

// When handler selected a bank, the timer is set for a few seconds after the next whole hour of
// the time the selection read, and when the bank text changed after the query has been searched,
// the query runs again through the same handler as a keystroke, so the list shows the new bank's
// rows. Until the query has been searched a new bank runs no search, so the window opens with an
// empty list and an empty count label.
void WindowController::RaiseSelecting(Handler handler) {
  const std::uint64_t before = LastSelection.serial;
  Dispatch(handler);
  if (LastSelection.serial == before || closing || window == nullptr) {
    return;
  }
  window->RestartTimer(NextTickDelay(LastSelection.clock.time));
  if (searched && LastSelection.bankTextChanged) {
    Dispatch(handlers.textChanged);
  }
  PrepareEmptyQuery(*this);
}

void WindowController::ShowSearch(std::shared_ptr<const ResultRows> rows) {
  if (window != nullptr && !closing) {
    window->ShowRows(std::move(rows));
  }
}

// A reader does not speak a label that changes, and the two tab stops are where the reader is:
// each describes itself by what the two labels show. A reader may speak every change of the
// focused control's description, so an unchanged count changes nothing; the count is announced
// once the typing has rested.
void WindowController::ShowCount(std::u16string_view caption) {
  if (window == nullptr || closing) {
    return;
  }
  window->SetCountCaption(caption);
  std::u16string spoken = FromUtf8(kControlTable[kCountCaptionLabel].text);
  spoken += caption;
  if (spoken != countSpoken) {
    countSpoken = std::move(spoken);
    window->DescribeCount(countSpoken);
  }
  announcementPending = true;
  window->StartAnnouncementWait(kAnnounceSettle);
}

void WindowController::AnnouncementDue() {
  if (!announcementPending) {
    return;
  }
  announcementPending = false;
  if (window != nullptr && !closing && !countSpoken.empty()) {
    window->Announce(countSpoken);
  }
}

WindowController* CurrentWindowController() {
  return TheController != nullptr && !TheController->IsClosing() &&
                 TheController->Window() != nullptr
             ? TheController
             : nullptr;
}

void SetCurrentWindowController(WindowController* controller) { TheController = controller; }

}  // namespace quivella
