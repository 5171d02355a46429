// The shell's side of the main window: it receives the window's events from the front end, runs
// their handlers through the dispatch, and holds what the shell knows of the window (whether
// the query has been searched, whether the window is closing, what a reader hears of the count
// and when it is announced). The front end's window (app/window_port.h) only draws and forwards.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/event_wiring.h"

namespace quivella {

class ResultRows;
class WindowPort;

// How long the query box must rest before the count is announced: long enough that a reader is
// not made to speak the count of every keystroke, short enough to follow the typing.
inline constexpr std::chrono::milliseconds kAnnounceSettle{600};

class WindowController {
 public:
  explicit WindowController(const EventWiring& wiring) : handlers(wiring) {}
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;
  // Stops being the current main window's controller if it is.
  ~WindowController();

  // Connects the controller to the window it drives; null disconnects it (the window is gone).
  void Attach(WindowPort* port) { window = port; }
  WindowPort* Window() const { return window; }

  // The window's events, forwarded by the front end. Each runs its handler through the dispatch.
  // The created event runs once, after every control exists and before the window is shown.
  void Created();
  // After every user edit of the query box (typing, deleting, paste, cut, undo); never for a
  // text the program sets.
  void QueryEdited();
  // At every tick of the timer 时钟1.
  void TimerTick();
  // A close request was accepted and the window is on its way to destruction: no handler's
  // result reaches it any more, and the front end stops its timers.
  void Closing() { closing = true; }
  // The wait started after the count was last shown has passed with no edit.
  void AnnouncementDue();

  bool IsClosing() const { return closing; }

  // Shows a search's outcome: rows in the list (null: none) and, when the search gave a count,
  // caption in the count label, as what a reader hears of the tab stops, and announced once the
  // typing rests.
  void ShowSearch(std::shared_ptr<const ResultRows> rows);
  void ShowCount(std::u16string_view caption);

  // What a reader hears of the count: the two labels' captions, e.g. "共搜索到：11 条"; empty
  // before the first count.
  const std::u16string& CountSpoken() const { return countSpoken; }
  bool AnnouncementPending() const { return announcementPending; }

 private:
  // Runs handler (created or periodic) and, when it selected a bank, brings the window up to
  // date with that selection.
  void RaiseSelecting(Handler handler);

  EventWiring handlers;
  WindowPort* window = nullptr;
  bool searched = false;  // whether the query has been searched in this window
  bool closing = false;
  bool announcementPending = false;
  std::u16string countSpoken;
};

// Returns the main window's controller while the window exists and has not been closed; nullptr
// otherwise.
WindowController* CurrentWindowController();
// Makes controller the current main window's (nullptr: none).
void SetCurrentWindowController(WindowController* controller);

}  // namespace quivella
