// The start-up benchmark's stopwatch: starts a program, prints the milliseconds from just before
// its start to the moment the X server maps a top-level window whose title begins with a given
// text, then ends the program (and everything it started in its process group).
//
//   map_watch TITLE_PREFIX TIMEOUT_MS PROGRAM [ARGUMENT...]
//
// Exit code 0 with the milliseconds on standard output; 1 when the program ended or the time ran
// out before such a window was mapped; 2 for unusable arguments or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "bench/x11_program.h"

namespace {

using bench::EndProgram;
using bench::IgnoreErrors;
using bench::WindowTitle;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: map_watch TITLE_PREFIX TIMEOUT_MS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const double timeoutMs = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_watch: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    execvp(argv[3], argv + 3);
    std::perror("map_watch: exec");
    _exit(127);
  }
  setpgid(program, program);

  std::set<Window> mapped;
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      Window candidate = None;
      if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
        // A title set after the window is mapped comes as a property change.
        XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
      } else if (event.type == MapNotify && event.xmap.event == root) {
        mapped.insert(event.xmap.window);
        candidate = event.xmap.window;
      } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
        mapped.erase(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
      } else if (event.type == PropertyNotify && mapped.count(event.xproperty.window) != 0) {
        candidate = event.xproperty.window;
      }
      if (candidate != None && WindowTitle(display, candidate).rfind(prefix, 0) == 0) {
        const double elapsed = NowMs() - start;
        std::printf("%.1f\n", elapsed);
        std::fflush(stdout);
        EndProgram(program);
        XCloseDisplay(display);
        return 0;
      }
    }
    int status = 0;
    if (waitpid(program, &status, WNOHANG) == program) {
      std::fprintf(stderr, "map_watch: %s ended before its window was mapped\n", argv[3]);
      kill(-program, SIGKILL);
      return 1;
    }
    const double left = timeoutMs - (NowMs() - start);
    if (left <= 0) {
      std::fprintf(stderr, "map_watch: no window titled \"%s...\" within %.0f ms\n", prefix.c_str(),
                   timeoutMs);
      EndProgram(program);
      return 1;
    }
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, left < 20 ? static_cast<int>(left) + 1 : 20);
  }
}
