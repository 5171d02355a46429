// What the shell needs of a toolkit: the main window its handlers work on (ShellWindow) and the
// toolkit's part of start-up and shutdown (FrontEnd). A front end (Qt on Linux, Win32 on Windows)
// builds the window from the fixed description (app/window_description.h), forwards the three
// events to the ShellWindow base and does what the shell asks; every rule of what happens lives
// in the shell.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/event_wiring.h"

namespace quivella {

class ResultRows;

// The main window as the shell sees it. A front end's window derives from it.
class ShellWindow {
 public:
  explicit ShellWindow(const EventWiring& wiring) : handlers(wiring) {}
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;
  // Stops being the current main window (CurrentShellWindow) if it is.
  virtual ~ShellWindow();

  // The three events, forwarded by the front end. Each runs its handler through the dispatch.
  // The created event runs once, after every control exists and before the window is shown.
  void RaiseCreated();
  // After every user edit of the query box (typing, deleting, paste, cut, undo); never for a
  // text the program sets.
  void RaiseQueryEdited();
  // At every tick of the timer 时钟1.
  void RaiseTimerTick();

  // Marks the window as closing: a close request was accepted and the window is on its way to
  // destruction. No handler's result reaches it any more; the front end stops its timer.
  void MarkClosing() { closing = true; }
  bool IsClosing() const { return closing; }

  // Returns the query box's whole text, UTF-16.
  virtual std::u16string QueryText() const = 0;
  // Shows rows in the result list in place of every row; null leaves it with no rows. The rows
  // may be shared with remembered searches and are never changed.
  virtual void ShowRows(std::shared_ptr<const ResultRows> rows) = 0;
  // Sets the count label 标签2's caption, drawn once the running handler has returned.
  virtual void SetCountCaption(std::u16string_view caption) = 0;
  // Restarts the timer 时钟1 so that it ticks every interval from now on.
  virtual void RestartTimer(std::chrono::milliseconds interval) = 0;
  // Runs task once the messages waiting now have been handled, unless the window has been
  // destroyed by then.
  virtual void PostTask(std::function<void()> task) = 0;

 private:
  // Runs handler (created or periodic) and, when it selected a bank, brings the window up to
  // date with that selection.
  void RaiseSelecting(Handler handler);

  EventWiring handlers;
  bool searched = false;  // whether the query has been searched in this window
  bool closing = false;
};

// Returns the main window while it exists and has not been closed; nullptr otherwise.
ShellWindow* CurrentShellWindow();
// Makes window the current main window (nullptr: none).
void SetCurrentShellWindow(ShellWindow* window);

// The toolkit's part of the program.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Starts the toolkit. The memory handler is in place already; the component apartment is
  // entered after this returns.
  virtual void Start() = 0;
  // Creates the main window with all its controls, hidden, at its centred place, with the timer
  // counting; its events go to wiring. Returns nullptr when the window cannot be created.
  virtual ShellWindow* CreateMainWindow(const EventWiring& wiring) = 0;
  // Shows window in its normal state and activates it; the query box takes the focus.
  virtual void ShowMainWindow(ShellWindow& window) = 0;
  // Takes and dispatches messages until the main window has been destroyed.
  virtual void RunMessageLoop() = 0;
  // Destroys what is left of the window and stops the toolkit.
  virtual void Stop() = 0;
  // Shows text in a modal error box with no owner window; returns when it is dismissed. Must
  // work with the toolkit not started, and with little memory.
  virtual void ShowErrorBox(std::u16string_view text) = 0;
};

}  // namespace quivella
