// The Windows front end of the shell: DPI awareness, common controls and COM on the window's
// thread from start to stop, the main window (app/windows/main_window.h), the message loop
// with the window's own keys (Esc closes, Tab and Shift+Tab move between the two tab stops), and
// the fatal-error box.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "app/front_end.h"
#include "app/windows/main_window.h"
#include "app/windows/scoped_handles.h"

namespace quivella::windows {

class WindowsFrontEnd final : public FrontEnd {
 public:
  WindowsFrontEnd() = default;
  ~WindowsFrontEnd() override;

  void Start() override;
  WindowPort* CreateMainWindow(std::shared_ptr<WindowController> controller) override;
  void ShowMainWindow(WindowPort& window) override;
  void RunMessageLoop() override;
  void Stop() override;
  void ShowErrorBox(std::u16string_view text) override;

  // The main window object (it outlives its system window until Stop); null before creation.
  MainWindow* Window() const { return window.get(); }

 private:
  std::unique_ptr<MainWindow> window;
  std::optional<ComOnThread> com;  // from Start to Stop
};

// Takes one message off the thread's queue (waiting for one when wait is set) and handles it as
// the message loop does: Esc for window closes it, Tab and Shift+Tab move the focus between its
// tab stops, the rest is translated and dispatched. Returns false when the message was the quit
// message, or when none was waiting and wait is not set.
bool HandleOneMessage(HWND window, bool wait);

}  // namespace quivella::windows
