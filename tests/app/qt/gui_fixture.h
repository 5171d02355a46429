// Shared set-up of the Qt window's own tests: the application configured as the program
// configures it, and a main window loaded as the program loads it (through the Qt front end and
// the shell's LoadMainWindow) with counting handlers in place of the program's own.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/program.h"
#include "app/qt/front_end.h"
#include "app/qt/main_window.h"
#include "tests/app/fakes.h"

namespace quivella::test {

// The front end every window of a test program is made by.
inline QtFrontEnd& TestFrontEnd() {
  static QtFrontEnd frontEnd;
  return frontEnd;
}

// Returns the main window while it exists and has not been closed; nullptr otherwise.
inline MainWindow* CurrentWindow() {
  MainWindow* window = TestFrontEnd().Window();
  return window != nullptr && !window->Controller().IsClosing() ? window : nullptr;
}

// What the counting handlers saw.
struct HandlerLog {
  int created = 0;
  int textChanged = 0;
  int periodic = 0;
  bool visibleAtCreated = true;
  bool timerActiveAtCreated = false;
};

inline HandlerLog Log;

inline void CountCreated() {
  ++Log.created;
  MainWindow* window = CurrentWindow();
  Log.visibleAtCreated = window->isVisible();
  Log.timerActiveAtCreated = window->Timer()->isActive();
}
inline void CountTextChanged() { ++Log.textChanged; }
inline void CountPeriodic() { ++Log.periodic; }

// Gives the test application the program's style and icon; the test decides when to quit.
inline void ConfigureTestApplication() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  ConfigureApplication(*application);
  application->setQuitOnLastWindowClosed(false);
}

// Loads a fresh main window with wiring's handlers and waits until it is active.
inline QPointer<MainWindow> LoadWindow(const EventWiring& wiring) {
  LoadMainWindow(TestFrontEnd(), wiring);
  QPointer<MainWindow> window = TestFrontEnd().Window();
  if (!QTest::qWaitForWindowActive(window.data())) {
    qWarning("the main window did not become active");
  }
  return window;
}

// Loads a fresh main window with counting handlers and waits until it is active.
inline QPointer<MainWindow> LoadCountingWindow() {
  Log = HandlerLog{};
  return LoadWindow(EventWiring{&CountCreated, &CountTextChanged, &CountPeriodic});
}

// Spells a UTF-8 literal as a QString.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename T>
T* Control(MainWindow& window, const char* name) {
  return window.findChild<T*>(QString::fromUtf8(name));
}

}  // namespace quivella::test
