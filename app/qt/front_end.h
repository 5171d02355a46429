// The Qt front end: the Qt application in the classic Windows style, the Qt main window, the
// message box. StartProgram runs the program with it.
#pragma once

#include <QApplication>

#include "app/program.h"
#include "app/qt/main_window.h"

namespace quivella {

// Makes the main window with its controls, hidden; nullptr when it cannot be created.
using MainWindowFactory = MainWindow* (*)(const EventWiring& wiring);
MainWindow* MakeMainWindow(const EventWiring& wiring);

// What the Qt front end uses; tests swap the handlers and the window factory.
struct StartUpTable {
  EventWiring events = ProgramWiring();
  MainWindowFactory createMainWindow = &MakeMainWindow;
};

class QtFrontEnd : public FrontEnd {
 public:
  explicit QtFrontEnd(MainWindowFactory makeWindow = &MakeMainWindow) : factory(makeWindow) {}

  // Starts the Qt application; the program has no command line of its own. A display that
  // cannot be opened is the fatal error of a window that cannot be created, reported on
  // standard error.
  void Start() override;
  ShellWindow* CreateMainWindow(const EventWiring& wiring) override;
  void ShowMainWindow(ShellWindow& window) override;
  void RunMessageLoop() override;
  void Stop() override;
  void ShowErrorBox(std::u16string_view text) override;

 private:
  MainWindowFactory factory;
};

// Runs the program as StartProgram does, with table's handlers and window factory.
void StartProgramWith(const StartUpTable& table);

// Loads the main window as the program does, with table's handlers and window factory, in a
// running Qt application.
MainWindow& LoadMainWindow(const StartUpTable& table);

// Returns the Qt main window while it exists and has not been closed; nullptr otherwise.
MainWindow* CurrentMainWindow();

// Gives the application the program's style and icon.
void ConfigureApplication(QApplication& application);

}  // namespace quivella
