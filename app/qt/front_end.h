// The Qt front end: the Qt application in the classic Windows style, the Qt main window, the
// message box. StartProgram runs the program with it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <memory>

#include "app/front_end.h"
#include "app/qt/main_window.h"

namespace quivella {

class QtFrontEnd : public FrontEnd {
 public:
  // Starts the Qt application (unless one is running, as in a test program); the program has no
  // command line of its own. A display that cannot be opened is the fatal error of a window
  // that cannot be created, reported on standard error.
  void Start() override;
  WindowPort* CreateMainWindow(std::shared_ptr<WindowController> controller) override;
  void ShowMainWindow(WindowPort& window) override;
  void RunMessageLoop() override;
  // Deletes what is left of the main window, and the application this front end started.
  void Stop() override;
  void ShowErrorBox(std::u16string_view text) override;

  // The main window last made, until it is destroyed (closing the window destroys it).
  MainWindow* Window() const { return window.data(); }

 private:
  QPointer<MainWindow> window;
};

// Gives the application the program's style and icon.
void ConfigureApplication(QApplication& application);

}  // namespace quivella
