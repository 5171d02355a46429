// The Windows front end: start-up of the window system's parts, the message loop, the error box.
#include "app/windows/front_end.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/program.h"
#include "app/windows/system_functions.h"

namespace quivella::windows {
namespace {

// Tells whether msg is a press of Esc meant for window or one of its controls.
bool IsEscapeFor(const MSG& msg, HWND window) {
  return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE &&
         (msg.hwnd == window || ::IsChild(window, msg.hwnd));
}

}  // namespace

bool HandleOneMessage(HWND window, bool wait) {
  MSG msg;
  if (wait) {
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      return false;
    }
  } else if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) || msg.message == WM_QUIT) {
    return false;
  }
  if (window != nullptr && ::IsWindow(window)) {
    // Looked at before any control: neither the query box nor the list claims Esc.
    if (IsEscapeFor(msg, window)) {
      ::SendMessageW(window, WM_CLOSE, 0, 0);
      return true;
    }
    if (::IsDialogMessageW(window, &msg)) {
      return true;
    }
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
  return true;
}

WindowsFrontEnd::~WindowsFrontEnd() = default;

void WindowsFrontEnd::Start() {
  EnableDpiAwareness();
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&classes);
  // The window's thread uses COM, single-threaded, from here to Stop: the picture's
  // decoder, the screen readers' objects and the desktop's opener are COM objects, and a reader
  // may ask for the controls' objects at any time the window exists.
  if (!com) {
    com.emplace();
  }
}

WindowPort* WindowsFrontEnd::CreateMainWindow(std::shared_ptr<WindowController> controller) {
  window.reset();
  auto created = std::make_unique<MainWindow>(std::move(controller));
  if (!created->Create(::GetModuleHandleW(nullptr))) {
    return nullptr;
  }
  window = std::move(created);
  return window.get();
}

void WindowsFrontEnd::ShowMainWindow(WindowPort& shown) {
  if (&shown == window.get()) {
    window->Show();
  }
}

void WindowsFrontEnd::RunMessageLoop() {
  if (window == nullptr || window->Handle() == nullptr) {
    return;
  }
  window->QuitOnDestroy(true);
  while (HandleOneMessage(window->Handle(), true)) {
  }
  window->QuitOnDestroy(false);
}

void WindowsFrontEnd::Stop() {
  window.reset();
  com.reset();
}

void WindowsFrontEnd::ShowErrorBox(std::u16string_view text) {
  // A buffer of its own on the stack: the box may report that memory has run out.
  std::array<wchar_t, 1024> message{};
  const std::size_t length = std::min(text.size(), message.size() - 1);
  std::copy_n(text.begin(), length, message.begin());
  std::array<wchar_t, 16> title{};
  ::MultiByteToWideChar(CP_UTF8, 0, kErrorBoxTitle, -1, title.data(),
                        static_cast<int>(title.size()));
  ::MessageBoxW(nullptr, message.data(), title.data(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace quivella::windows

namespace quivella {

void StartProgram() {
  windows::WindowsFrontEnd frontEnd;
  StartProgramWith(frontEnd);
}

}  // namespace quivella
