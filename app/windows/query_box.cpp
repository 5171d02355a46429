// The query box's frame and its edit control.
#include "app/windows/query_box.h"

#include <commctrl.h>

#include <algorithm>

#include "app/windows/scoped_handles.h"

namespace quivella::windows {
namespace {

// The class name ties RegisterQueryBoxClass to CreateQueryBox, so the class must be registered
// before a box is created or creation fails.
constexpr const wchar_t* kQueryFrameClass = L"QuivellaQueryFrame";

// The frame: white, sunken, taking no clicks of its own; the edit control's notifications and
// colour requests go on to the main window.
LRESULT CALLBACK QueryFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
      // The parent's result is passed back unchanged, so a brush it returns for WM_CTLCOLOREDIT
      // paints the edit control, and the edit control's WM_COMMAND notifications, which carry its
      // id, reach the main window.
      return ::SendMessageW(::GetParent(hwnd), message, wParam, lParam);
    case WM_SETFOCUS:
      // The frame's only child is the edit control, so focus given to the frame lands in the edit
      // control.
      if (HWND edit = ::GetWindow(hwnd, GW_CHILD)) {
        ::SetFocus(edit);
      }
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterQueryBoxClass(HINSTANCE instance) {
  WNDCLASSEXW frame{};
  frame.cbSize = sizeof(frame);
  frame.lpfnWndProc = QueryFrameProc;
  frame.hInstance = instance;
  frame.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  frame.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  frame.lpszClassName = kQueryFrameClass;
  // A class that is already registered counts as success, so a second call also returns true.
  return ::RegisterClassExW(&frame) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

QueryBox CreateQueryBox(HWND parent, int id, HINSTANCE instance) {
  QueryBox box;
  // Without WS_VISIBLE the frame stays hidden, and it has zero size until PlaceQueryBox.
  // WS_CLIPCHILDREN keeps the frame's white background from painting over the edit control.
  box.frame =
      ::CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, kQueryFrameClass, L"",
                        WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
  if (box.frame == nullptr) {
    return {};
  }
  box.edit = ::CreateWindowExW(
      0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0, 0,
      box.frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (box.edit == nullptr) {
    ::DestroyWindow(box.frame);
    return {};
  }
  ::SendMessageW(box.edit, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);  // no limit of its own
  return box;
}

void PlaceQueryBox(const QueryBox& box, const RECT& place, HFONT font) {
  ::SendMessageW(box.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SetWindowPos(box.frame, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT inside;
  ::GetClientRect(box.frame, &inside);
  // The frame's client height is the fallback, so without a DC or text metrics the edit control
  // fills the frame.
  int lineHeight = inside.bottom;
  if (const WindowDc dc(box.edit); dc) {
    HGDIOBJ old = ::SelectObject(dc.Get(), font);
    TEXTMETRICW metrics;
    if (::GetTextMetricsW(dc.Get(), &metrics)) {
      lineHeight = metrics.tmHeight;
    }
    ::SelectObject(dc.Get(), old);
  }
  // The clamp keeps the edit control inside the frame. With a client height of 30 and tmHeight 18,
  // it sits at y = (30 - 18) / 2 = 6 and is 18 high. With tmHeight 40, it is 30 high at y = 0.
  lineHeight = std::min<int>(lineHeight, inside.bottom);
  ::SetWindowPos(box.edit, nullptr, 0, (inside.bottom - lineHeight) / 2, inside.right, lineHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace quivella::windows
