// The main window as the shell drives it: the calls the shell makes of a front end's window. A
// front end (Qt on Linux, Win32 on Windows) builds its window from the fixed description
// (app/window_description.h), implements this port, and forwards the window's events to the
// window's controller (app/window_controller.h); every rule of what happens lives in the shell.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quivella {

class ResultRows;

class WindowPort {
 public:
  WindowPort() = default;
  WindowPort(const WindowPort&) = delete;
  WindowPort& operator=(const WindowPort&) = delete;
  virtual ~WindowPort() = default;

  // Returns the query box's whole text, UTF-16.
  virtual std::u16string QueryText() const = 0;
  // Shows rows in the result list in place of every row, with no row selected or focused; null
  // leaves it with no rows. The rows may be shared with remembered searches and never change.
  virtual void ShowRows(std::shared_ptr<const ResultRows> rows) = 0;
  // Sets the count label 标签2's caption, drawn once the running handler has returned.
  virtual void SetCountCaption(std::u16string_view caption) = 0;
  // Restarts the timer 时钟1 so that it ticks every interval from now on.
  virtual void RestartTimer(std::chrono::milliseconds interval) = 0;
  // Runs task once the messages waiting now have been handled, unless the window has been
  // destroyed by then.
  virtual void PostTask(std::function<void()> task) = 0;

  // What a screen reader is told. The two tab stops describe themselves by spoken (a reader's
  // "where am I"), and a change of it is made known to readers.
  virtual void DescribeCount(std::u16string_view spoken) = 0;
  // Starts, afresh, the one wait after which the front end tells the controller that an
  // announcement is due (WindowController::AnnouncementDue).
  virtual void StartAnnouncementWait(std::chrono::milliseconds wait) = 0;
  // Speaks spoken once, politely, where the system has a way to; does nothing elsewhere.
  virtual void Announce(std::u16string_view spoken) = 0;
};

}  // namespace quivella
