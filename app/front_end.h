// The toolkit's part of the program: start and stop, the main window's creation and showing, the
// message loop and the fatal-error box. One implementation a system (app/qt/, app/windows/).
#pragma once

#include <memory>
#include <string_view>

namespace quivella {

class WindowController;
class WindowPort;

class FrontEnd {
 public:
  FrontEnd() = default;
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;
  virtual ~FrontEnd() = default;

  // Starts the toolkit. The memory handler is in place already; the component apartment is
  // entered after this returns.
  virtual void Start() = 0;
  // Creates the main window with all its controls, hidden, at its centred place, with the timer
  // counting; its events go to controller, which the window keeps alive while it exists and
  // which it attaches itself to. Returns nullptr when the window cannot be created.
  virtual WindowPort* CreateMainWindow(std::shared_ptr<WindowController> controller) = 0;
  // Shows window in its normal state and activates it; the query box takes the focus.
  virtual void ShowMainWindow(WindowPort& window) = 0;
  // Takes and dispatches messages until the main window has been destroyed.
  virtual void RunMessageLoop() = 0;
  // Destroys what is left of the window and stops the toolkit.
  virtual void Stop() = 0;
  // Shows text in a modal error box with no owner window; returns when it is dismissed. Must
  // work with the toolkit not started, and with little memory.
  virtual void ShowErrorBox(std::u16string_view text) = 0;
};

}  // namespace quivella
