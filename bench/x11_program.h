// What the benchmarks' X11 watchers share (bench/startup/map_watch.cpp,
// bench/keystroke/key_watch.cpp): a window's title, an error handler for windows that go away
// while they are looked at, and the end of the program a watcher started.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace bench {

// Returns the window's title: _NET_WM_NAME (UTF-8) where set, else WM_NAME.
inline std::string WindowTitle(Display* display, Window window) {
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    if (!title.empty()) {
      return title;
    }
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// Ignores the errors of windows that went away while they were looked at.
inline int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Ends the program's process group: politely, then for good.
inline void EndProgram(pid_t program) {
  kill(-program, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(program, nullptr, WNOHANG) == program) {
      kill(-program, SIGKILL);  // whatever it started and left behind
      return;
    }
    usleep(10000);
  }
  kill(-program, SIGKILL);
  waitpid(program, nullptr, 0);
}

}  // namespace bench
