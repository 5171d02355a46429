// The hyperlink control's window procedure: drawing, hover by mouse capture, and the press.
#include "app/windows/hyperlink_control.h"

#include <oleacc.h>

#include <memory>
#include <new>
#include <string>

#include "app/windows/accessibility.h"
#include "app/windows/scoped_handles.h"

namespace quivella::windows {
namespace {

struct LinkData {
  HyperlinkState* state = nullptr;
  HFONT font = nullptr;
  // What a screen reader learns of the link; gone with the link.
  std::shared_ptr<AccessibleAnswers> answers;
};

LinkData* DataOf(HWND hwnd) {
  return reinterpret_cast<LinkData*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Paint(HWND hwnd, const LinkData& data) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(hwnd, &paint);
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The ground is button face whatever the desktop's theme (see kButtonFace).
  const COLORREF face = ToColorRef(kButtonFace);
  ::SetBkColor(dc, face);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
  wchar_t caption[128];
  const int length = ::GetWindowTextW(hwnd, caption, static_cast<int>(std::size(caption)));
  HGDIOBJ oldFont = data.font != nullptr ? ::SelectObject(dc, data.font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ToColorRef(data.state->TextColour()));
  ::DrawTextW(dc, caption, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (oldFont != nullptr) {
    ::SelectObject(dc, oldFont);
  }
  ::EndPaint(hwnd, &paint);
}

// Opens the link's target as a left press on it does, and redraws the link in its new colour.
void Press(HWND hwnd, LinkData& data) {
  data.state->Press();
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

// Returns the link's window text.
std::wstring CaptionOf(HWND hwnd) {
  wchar_t caption[128];
  const int length = ::GetWindowTextW(hwnd, caption, static_cast<int>(std::size(caption)));
  return std::wstring(caption, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Makes the link a link to a screen reader: named by its caption, its target as value and
// description, linked (and traversed once visited), never focusable, with a default action that
// does what a press does.
std::shared_ptr<AccessibleAnswers> LinkAnswers(HWND hwnd, LinkData& data) {
  auto answers = std::make_shared<AccessibleAnswers>();
  HyperlinkState* state = data.state;
  answers->name = [hwnd] { return CaptionOf(hwnd); };
  answers->value = [state] { return FromUtf8(state->Target().c_str()); };
  answers->description = answers->value;
  answers->role = ROLE_SYSTEM_LINK;
  answers->addedStates = [state] {
    return static_cast<long>(STATE_SYSTEM_LINKED) |
           (state->IsVisited() ? static_cast<long>(STATE_SYSTEM_TRAVERSED) : 0L) |
           (state->IsHovered() ? static_cast<long>(STATE_SYSTEM_HOTTRACKED) : 0L);
  };
  answers->removedStates = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED;
  answers->defaultAction = [] { return FromUtf8(kLinkActionName); };
  answers->doDefaultAction = [hwnd, &data] { Press(hwnd, data); };
  return answers;
}

// Tells whether the pointer position of a mouse message (client coordinates, negative to the
// left of or above the link while it holds the capture) lies on the link.
bool IsOnLink(HWND hwnd, LPARAM lParam) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return ::PtInRect(&client, point) != FALSE;
}

// Follows the pointer: over the link it takes the capture, so that it learns when the pointer
// leaves; outside it lets the capture go.
void TrackPointer(HWND hwnd, LinkData& data, LPARAM lParam) {
  const bool inside = IsOnLink(hwnd, lParam);
  if (data.state->SetHovered(inside)) {
    if (inside) {
      ::SetCapture(hwnd);
    } else if (::GetCapture() == hwnd) {
      ::ReleaseCapture();
    }
    ::InvalidateRect(hwnd, nullptr, FALSE);
  }
}

LRESULT CALLBACK HyperlinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* data = new (std::nothrow)
        LinkData{static_cast<HyperlinkState*>(create->lpCreateParams), nullptr, nullptr};
    if (data == nullptr) {
      return FALSE;
    }
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  LinkData* data = DataOf(hwnd);
  if (data == nullptr || data->state == nullptr) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete data;
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      data->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) {
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(data->font);
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole control
    case WM_PAINT:
      Paint(hwnd, *data);
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      TrackPointer(hwnd, *data, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // Whoever took the capture (or its release) ends the hover; without this the link would
      // stay red after a click that opened a browser window over it.
      if (data->state->SetHovered(false)) {
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      // While the link holds the capture, a press anywhere comes here; only one on the link
      // opens it, one elsewhere just ends the hover.
      if (!IsOnLink(hwnd, lParam)) {
        TrackPointer(hwnd, *data, lParam);
        return 0;
      }
      Press(hwnd, *data);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;  // activates the window but leaves the focus where it is
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterHyperlinkClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = HyperlinkProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
  windowClass.lpszClassName = kHyperlinkClass;
  return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateHyperlink(HWND parent, int id, const wchar_t* caption, const RECT& place,
                     HyperlinkState& state, HINSTANCE instance) {
  HWND link =
      ::CreateWindowExW(0, kHyperlinkClass, caption, WS_CHILD, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, &state);
  if (link != nullptr) {
    LinkData* data = DataOf(link);
    data->answers = LinkAnswers(link, *data);
    ServeAccessibleObject(link, data->answers);
  }
  return link;
}

}  // namespace quivella::windows
