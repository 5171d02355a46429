// The keystroke benchmark's typist and stopwatch: starts a program, waits for its window, then
// types queries into its query box through the X server's test extension (XTest) and times each
// keystroke from the key event to the moment the X server has drawn the last of what it changed
// in the result list and the count label (the damage extension, XDamage). It prints one line a
// keystroke and ends the program (and everything it started in its process group).
//
//   key_watch [--paste] TITLE_PREFIX ROUNDS PROGRAM [ARGUMENT...]
//
// The queries are the pools of bench/query_pools.h, each typed ROUNDS times after one round
// that is not timed, then backspace and clearing the box, as many times each. A query is typed
// over the box's selected text, one key a character, each key bound to its character
// beforehand; every key but the last is waited for untimed, and the last one, the keystroke
// that completes the query and searches it afresh, is timed. With --paste a query is pasted
// with Ctrl+V from a clipboard this program owns instead, one edit, as an input method delivers
// a phrase: wine makes no character of a key bound to a CJK one. Backspace turns 中国的 into
// 中国, a search the window remembers; clearing the box (a backspace over a one-letter query)
// lists every row of the bank, the empty query's rows, which the window searches once when the
// bank is selected.
//
// A keystroke's time ends with the last repaint of the list or the count label that follows it
// within kQuietMs; the query box's own repaints (the typed text, the caret) do not count. The
// count label is drawn again only when its text changes, so the list's repaint is what every
// keystroke waits for. Places are the window's client coordinates (app/window_description.h):
// the program's X window is its client area, on Qt and under wine, at 96 DPI.
//
// Output lines: POOL<TAB>MILLISECONDS, or POOL<TAB>timeout for a keystroke that repainted
// nothing within kTimeoutMs. Exit code 0 when every keystroke was timed; 1 when the program
// ended, its window never came or a keystroke timed out; 2 for unusable arguments, no display or
// a display without XTest or XDamage.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/window_description.h"
#include "bench/query_pools.h"
#include "bench/x11_program.h"

namespace {

using bench::EndProgram;
using bench::IgnoreErrors;
using bench::WindowTitle;

using quivella::Rect;

// How long nothing may be drawn in the list and the label before a keystroke counts as done (a
// key typed before the timed one: the next may follow sooner), and how long a timed keystroke may
// take at most.
constexpr double kQuietMs = 150;
constexpr double kUntimedQuietMs = 60;
constexpr double kTimeoutMs = 10000;
// How long a key typed before the timed one may leave the list and the label as they are: an
// invalid query over an empty list draws nothing.
constexpr double kUntimedSilentMs = 300;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Returns text as UTF-8; the pools hold characters of the basic plane only.
std::string Utf8(const char16_t* text) {
  std::string out;
  for (; *text != u'\0'; ++text) {
    const unsigned c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::size_t Length(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != u'\0') {
    ++length;
  }
  return length;
}

// The one-letter query that clearing the box starts from.
constexpr const char16_t* kClearedQuery = u"x";

// Returns the key symbol of a character: Latin-1 as it is, any other with the Unicode flag.
KeySym Symbol(char16_t c) { return c < 0x100 ? KeySym{c} : KeySym{0x1000000u | c}; }

bool Intersects(const XRectangle& area, const Rect& place) {
  return area.x < place.left + place.width && place.left < area.x + area.width &&
         area.y < place.top + place.height && place.top < area.y + area.height;
}

class Typist {
 public:
  // Binds a key to each character of the queries, before the program starts, so that it reads
  // them with the rest of the key map.
  explicit Typist(Display* connection) : display(connection) {
    root = DefaultRootWindow(display);
    owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    targets = XInternAtom(display, "TARGETS", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    plainUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    for (const KeySym symbol : {XK_Home, XK_End, XK_Shift_L, XK_Control_L, XK_v, XK_BackSpace}) {
      control[symbol] = XKeysymToKeycode(display, static_cast<KeySym>(symbol));
    }
    std::vector<const char16_t*> typed = {kClearedQuery, quivella::bench::kBackspaceFrom};
    for (const quivella::bench::QueryPool& pool : quivella::bench::kQueryPools) {
      typed.insert(typed.end(), pool.queries.begin(), pool.queries.end());
    }
    for (const char16_t* query : typed) {
      for (const char16_t* c = query; *c != u'\0'; ++c) {
        characters[*c] = 0;
      }
    }
    bound = BindKeys();
    XSync(display, False);
  }

  // Whether every character got a key of its own.
  bool Bound() const { return bound; }

  // Types into the window of started from now on; pastes every query when paste is set.
  void Watch(pid_t started, bool paste) {
    program = started;
    pasteAll = paste;
  }

  // Waits for a top-level window whose title begins with prefix to be mapped; false when the
  // program ends first or none comes within timeoutMs.
  bool WaitForWindow(const std::string& prefix, double timeoutMs) {
    const double start = NowMs();
    std::vector<Window> mapped;
    while (NowMs() - start < timeoutMs) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
          XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
        } else if (event.type == MapNotify && event.xmap.event == root) {
          mapped.push_back(event.xmap.window);
        }
      }
      for (Window candidate : mapped) {
        if (WindowTitle(display, candidate).rfind(prefix, 0) == 0) {
          window = candidate;
          return true;
        }
      }
      if (ProgramEnded()) {
        return false;
      }
      Wait(20);
    }
    return false;
  }

  // Watches the window's repaints, puts the pointer over the query box and gives the window the
  // keyboard focus.
  void Prepare() {
    int eventBase = 0;
    int errorBase = 0;
    XDamageQueryExtension(display, &eventBase, &errorBase);
    damageEvent = eventBase + XDamageNotify;
    XDamageCreate(display, window, XDamageReportRawRectangles);
    const Rect& box = quivella::kControlTable[0].place;
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, root, box.left + box.width / 2, box.top + box.height / 2,
                          &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    // Let the program finish what its start left to do.
    Settle(1000);
  }

  // Types query over the whole text of the box; returns the milliseconds of the keystroke that
  // completes it, or nothing when that repainted nothing in time.
  std::optional<double> Query(const char16_t* query) {
    SelectAll();
    if (!pasteAll) {
      const std::size_t length = Length(query);
      for (std::size_t i = 0; i + 1 < length; ++i) {
        Untimed([&] { Tap(characters.at(query[i])); });
      }
      return Timed([&] { Tap(characters.at(query[length - 1])); });
    }
    Offer(Utf8(query));
    XTestFakeKeyEvent(display, control.at(XK_Control_L), True, CurrentTime);
    const std::optional<double> ms = Timed([&] { Tap(control.at(XK_v)); });
    XTestFakeKeyEvent(display, control.at(XK_Control_L), False, CurrentTime);
    XFlush(display);
    return ms;
  }

  // Puts from into the box untimed, then times a backspace.
  std::optional<double> Backspace(const char16_t* from) {
    if (!Query(from)) {
      return std::nullopt;
    }
    return Timed([&] { Tap(control.at(XK_BackSpace)); });
  }

  bool ProgramEnded() { return waitpid(program, nullptr, WNOHANG) == program; }

 private:
  // Binds each character to a key code of its own, taken from the highest codes that are no
  // modifier and none of the control keys; false when there are too few.
  bool BindKeys() {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    const auto taken = [&](int code) {
      for (const auto& key : control) {
        if (key.second == code) {
          return true;
        }
      }
      for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        if (modifiers->modifiermap[i] == code) {
          return true;
        }
      }
      return false;
    };
    int code = last;
    bool enough = true;
    for (auto& character : characters) {
      while (code >= first && taken(code)) {
        --code;
      }
      if (code < first) {
        enough = false;
        break;
      }
      KeySym both[2] = {Symbol(character.first), Symbol(character.first)};
      XChangeKeyboardMapping(display, code, 2, both, 1);
      character.second = static_cast<KeyCode>(code--);
    }
    XFreeModifiermap(modifiers);
    return enough;
  }

  // Presses and releases a key.
  void Tap(KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }

  // Selects the box's whole text: Home, then Shift+End.
  void SelectAll() {
    Tap(control.at(XK_Home));
    XTestFakeKeyEvent(display, control.at(XK_Shift_L), True, CurrentTime);
    Tap(control.at(XK_End));
    XTestFakeKeyEvent(display, control.at(XK_Shift_L), False, CurrentTime);
    XFlush(display);
  }

  // Makes text the clipboard's content, owned by this program.
  void Offer(const std::string& text) {
    offered = text;
    // A new owner time: the program drops what it may have kept of the earlier content.
    XSetSelectionOwner(display, clipboard, owner, CurrentTime);
    XFlush(display);
  }

  // Sends the keystroke and returns the time from it to the last repaint of the list or the
  // label that follows it.
  // Sends a keystroke that is not timed and waits for what it draws: until nothing was drawn for
  // kUntimedQuietMs, or, when it draws nothing, for kUntimedSilentMs.
  template <typename Keystroke>
  void Untimed(Keystroke keystroke) {
    const double start = NowMs();
    keystroke();
    XFlush(display);
    double last = 0;
    for (;;) {
      const double now = NowMs();
      if (last > 0 ? now - last >= kUntimedQuietMs : now - start >= kUntimedSilentMs) {
        return;
      }
      Pump(last > 0 ? last + kUntimedQuietMs - now : start + kUntimedSilentMs - now, &last);
    }
  }

  template <typename Keystroke>
  std::optional<double> Timed(Keystroke keystroke) {
    Settle(30);  // the box's own repaint of the selection, if any, goes first
    const double start = NowMs();
    keystroke();
    XFlush(display);
    double last = 0;
    for (;;) {
      const double now = NowMs();
      if (last > 0 && now - last >= kQuietMs) {
        return last - start;
      }
      if (now - start > kTimeoutMs) {
        return std::nullopt;
      }
      Pump(last > 0 ? last + kQuietMs - now : kTimeoutMs - (now - start), &last);
    }
  }

  // Handles events until nothing was drawn in the list or the label for quietMs.
  void Settle(double quietMs) {
    double last = NowMs();
    for (;;) {
      const double left = last + quietMs - NowMs();
      if (left <= 0) {
        return;
      }
      double drawn = 0;
      Pump(left, &drawn);
      if (drawn > 0) {
        last = drawn;
      }
    }
  }

  // Handles the events that arrive within forMs (at least one wait): serves the clipboard and
  // notes in *drawn the time of the last repaint that touches the list or the label.
  void Pump(double forMs, double* drawn) {
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    if (XPending(display) == 0) {
      poll(&wait, 1, forMs < 1 ? 1 : static_cast<int>(forMs));
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const double now = NowMs();
      if (event.type == damageEvent) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (Intersects(damage.area, quivella::kControlTable[1].place) ||
            Intersects(damage.area, quivella::kControlTable[quivella::kCountLabel].place)) {
          *drawn = now;
        }
      } else if (event.type == SelectionRequest) {
        Serve(event.xselectionrequest);
      }
    }
  }

  // Answers a request for the clipboard's content: its targets, or the text as UTF-8.
  void Serve(const XSelectionRequestEvent& request) {
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.display = request.display;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
      const Atom offeredTargets[] = {targets, utf8, plainUtf8};
      XChangeProperty(display, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offeredTargets), 3);
    } else if (request.target == utf8 || request.target == plainUtf8) {
      XChangeProperty(display, request.requestor, answer.property, request.target, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(offered.data()),
                      static_cast<int>(offered.size()));
    } else {
      answer.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display);
  }

  Display* display;
  pid_t program = 0;
  bool pasteAll = false;
  Window root = None;
  Window window = None;
  Window owner = None;
  Atom clipboard = None;
  Atom targets = None;
  Atom utf8 = None;
  Atom plainUtf8 = None;
  int damageEvent = 0;
  std::string offered;
  std::map<KeySym, KeyCode> control;       // the keys that edit and paste
  std::map<char16_t, KeyCode> characters;  // the key bound to each character typed
  bool bound = false;

  void Wait(int ms) {
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    poll(&wait, 1, ms);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool paste = argc > 1 && std::string(argv[1]) == "--paste";
  if (paste) {
    --argc;
    ++argv;
  }
  if (argc < 4 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: key_watch [--paste] TITLE_PREFIX ROUNDS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const int rounds = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  int ignored = 0;
  if (display == nullptr || !XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored) ||
      !XDamageQueryExtension(display, &ignored, &ignored)) {
    std::fprintf(stderr, "key_watch: no display with XTest and XDamage\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  Typist typist(display);
  if (!paste && !typist.Bound()) {
    std::fprintf(stderr, "key_watch: too few key codes to bind every character to one\n");
    return 2;
  }
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    execvp(argv[3], argv + 3);
    std::perror("key_watch: exec");
    _exit(127);
  }
  setpgid(program, program);
  typist.Watch(program, paste);
  if (!typist.WaitForWindow(prefix, 60000)) {
    std::fprintf(stderr, "key_watch: no window titled \"%s...\"\n", prefix.c_str());
    EndProgram(program);
    return 1;
  }
  typist.Prepare();
  int status = 0;
  // Prints a keystroke's figure, from the second round on.
  const auto note = [&](const char* pool, const std::optional<double>& ms, int round) {
    if (round == 0) {
      return;
    }
    if (ms) {
      std::printf("%s\t%.2f\n", pool, *ms);
    } else {
      std::printf("%s\ttimeout\n", pool);
      status = 1;
    }
    std::fflush(stdout);
  };
  const std::size_t repeats = quivella::bench::kQueryPools[0].queries.size();
  for (int round = 0; round <= rounds && !typist.ProgramEnded(); ++round) {
    for (const quivella::bench::QueryPool& pool : quivella::bench::kQueryPools) {
      for (const char16_t* query : pool.queries) {
        note(pool.name, typist.Query(query), round);
      }
    }
    for (std::size_t k = 0; k < repeats; ++k) {
      note("backspace", typist.Backspace(quivella::bench::kBackspaceFrom), round);
    }
    for (std::size_t k = 0; k < repeats; ++k) {
      note("every row (clear the box)", typist.Backspace(kClearedQuery), round);
    }
  }
  if (typist.ProgramEnded()) {
    std::fprintf(stderr, "key_watch: %s ended while it was typed into\n", argv[3]);
    return 1;
  }
  EndProgram(program);
  XCloseDisplay(display);
  return status;
}
