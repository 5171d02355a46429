// The main window on Windows: its controls, their colours and fonts at the window's DPI, the
// result list's rows on demand, the timer, and the three events forwarded to the shell.
#include "app/windows/main_window.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <utility>

#include "app/windows/hyperlink_control.h"
#include "app/windows/system_functions.h"
#include "app/windows/wide_text.h"
#include "resource_ids.h"

namespace quivella::windows {
namespace {

constexpr const wchar_t* kMainClass = L"QuivellaMainWindow";
// The white, sunken box around the query box's edit control, which centres the one line of
// text vertically in the box's height.
constexpr const wchar_t* kQueryFrameClass = L"QuivellaQueryFrame";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT_PTR kAnnounceTimerId = 2;
// How long the query box must rest before the count is announced: long enough that a reader is
// not made to speak the count of every keystroke, short enough to follow the typing.
constexpr UINT kAnnounceSettleMilliseconds = 600;
// The activity the count's announcements belong to: a newer one replaces one still unspoken.
constexpr const wchar_t* kCountActivity = L"Quivella.Count";
constexpr UINT kTaskMessage = WM_APP + 1;
constexpr int kFirstControlId = 100;
constexpr std::size_t kQueryBox = 0;
constexpr std::size_t kResultList = 1;

COLORREF ToColorRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

int ControlId(std::size_t index) { return kFirstControlId + static_cast<int>(index); }

HMENU IdMenu(std::size_t index) {
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index)));
}

const ControlDescription* DescriptionOfId(int id) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(kControlTable.size())) {
    return nullptr;
  }
  return &kControlTable[static_cast<std::size_t>(index)];
}

// The query box's frame: white, sunken, taking no clicks of its own; the edit control's
// notifications and colour requests go on to the main window.
LRESULT CALLBACK QueryFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
      return ::SendMessageW(::GetParent(hwnd), message, wParam, lParam);
    case WM_SETFOCUS:
      if (HWND edit = ::GetWindow(hwnd, GW_CHILD)) {
        ::SetFocus(edit);
      }
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

MainWindow::MainWindow(const EventWiring& events)
    : ShellWindow(events), link(kForumLink) {}

MainWindow::~MainWindow() {
  if (window != nullptr) {
    ::DestroyWindow(window);
  }
  FreeFonts();
  if (faceBrush != nullptr) {
    ::DeleteObject(faceBrush);
  }
}

bool MainWindow::RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW main{};
  main.cbSize = sizeof(main);
  main.lpfnWndProc = WindowProc;
  main.hInstance = instance;
  main.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(QUIVELLA_ICON));
  if (main.hIcon == nullptr) {
    main.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  }
  main.hIconSm = static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(QUIVELLA_ICON), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  main.lpszClassName = kMainClass;
  WNDCLASSEXW frame{};
  frame.cbSize = sizeof(frame);
  frame.lpfnWndProc = QueryFrameProc;
  frame.hInstance = instance;
  frame.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  frame.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  frame.lpszClassName = kQueryFrameClass;
  const auto registered = [](const WNDCLASSEXW& windowClass) {
    return ::RegisterClassExW(&windowClass) != 0 ||
           ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  };
  return registered(main) && registered(frame) && RegisterHyperlinkClass(instance);
}

int MainWindow::Scale(int pixels) const {
  return ::MulDiv(pixels, static_cast<int>(dpi), 96);
}

bool MainWindow::Create(HINSTANCE instance) {
  // The picture's decoder is a COM object: the front end has entered the thread's apartment.
  return RegisterClasses(instance) && CreateWindowAndControls(instance);
}

bool MainWindow::CreateWindowAndControls(HINSTANCE instance) {
  faceBrush = ::CreateSolidBrush(ToColorRef(kButtonFace));
  whiteBrush = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  background.LoadResource(instance, QUIVELLA_BACKGROUND);  // none: button face everywhere
  // The outer size at the primary screen's DPI, centred over the whole screen: the screen less
  // the size's growth over the unscaled one centres the scaled size by the same rule.
  dpi = SystemDpi();
  const int width = Scale(kOuterWidth);
  const int height = Scale(kOuterHeight);
  const Point place = CentredPlace({0, 0, ::GetSystemMetrics(SM_CXSCREEN) - (width - kOuterWidth),
                                    ::GetSystemMetrics(SM_CYSCREEN) - (height - kOuterHeight)});
  const std::wstring title = FromUtf8(kWindowTitle);
  window = ::CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, title.c_str(),
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, place.x,
                             place.y, width, height, nullptr, nullptr, instance, this);
  if (window == nullptr) {
    return false;
  }
  dpi = WindowDpi(window);
  background.ScaleTo(dpi);
  if (!CreateControls(instance)) {
    ::DestroyWindow(window);
    return false;
  }
  return true;
}

bool MainWindow::CreateControls(HINSTANCE instance) {
  MakeFonts();
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    const ControlDescription& control = kControlTable[index];
    const std::wstring text = FromUtf8(control.text);
    HWND created = nullptr;
    switch (control.kind) {
      case ControlKind::QueryBox:
        queryFrame = ::CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT, kQueryFrameClass,
                                       L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, window,
                                       nullptr, instance, nullptr);
        if (queryFrame == nullptr) {
          return false;
        }
        created = ::CreateWindowExW(0, WC_EDITW, text.c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                                    0, 0, 0, 0, queryFrame, IdMenu(index), instance, nullptr);
        if (created != nullptr) {
          ::SendMessageW(created, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);  // no limit of its own
        }
        break;
      case ControlKind::ResultList: {
        // A list view shows no text of its own; its text is its name for assistive technology
        // that reads names from window texts.
        const std::wstring name =
            control.accessibleName != nullptr ? FromUtf8(control.accessibleName) : text;
        created = ::CreateWindowExW(
            WS_EX_CLIENTEDGE, WC_LISTVIEWW, name.c_str(),
            WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL, 0, 0, 0, 0,
            window, IdMenu(index), instance, nullptr);
        if (created == nullptr) {
          break;
        }
        ::SendMessageW(created, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
        const COLORREF white = ToColorRef(kWhite);
        ::SendMessageW(created, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(white));
        ::SendMessageW(created, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(white));
        ::SendMessageW(created, LVM_SETTEXTCOLOR, 0,
                       static_cast<LPARAM>(ToColorRef(control.textColour)));
        for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
          std::wstring caption(kResultColumns[column].caption,
                               kResultColumns[column].caption +
                                   std::char_traits<char16_t>::length(kResultColumns[column].caption));
          LVCOLUMNW info{};
          info.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
          info.fmt = LVCFMT_LEFT;
          info.cx = kResultColumns[column].width;
          info.pszText = caption.data();
          info.iSubItem = static_cast<int>(column);
          if (::SendMessageW(created, LVM_INSERTCOLUMNW, column,
                             reinterpret_cast<LPARAM>(&info)) < 0) {
            return false;
          }
        }
        break;
      }
      case ControlKind::Label:
        created = ::CreateWindowExW(0, WC_STATICW, text.c_str(),
                                    WS_CHILD | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX,
                                    0, 0, 0, 0, window, IdMenu(index), instance, nullptr);
        break;
      case ControlKind::Hyperlink:
        created = CreateHyperlink(window, ControlId(index), text.c_str(), RECT{}, link, instance);
        break;
      case ControlKind::Timer:
        // Counting from here, before the created event.
        timerInterval = static_cast<unsigned>(control.interval);
        if (::SetTimer(window, kTimerId, timerInterval, nullptr) == 0) {
          return false;
        }
        continue;
    }
    if (created == nullptr) {
      return false;
    }
    controls[index] = created;
  }
  Layout();
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    if (controls[index] != nullptr) {
      ::ShowWindow(index == kQueryBox ? queryFrame : controls[index], SW_SHOWNA);
    }
  }
  ServeReaders();
  return true;
}

void MainWindow::ServeReaders() {
  const auto described = [this] { return countSpoken; };
  queryAnswers = std::make_shared<AccessibleAnswers>();
  queryAnswers->name = [] { return FromUtf8(kControlTable[kQueryBox].accessibleName); };
  queryAnswers->description = described;
  listAnswers = std::make_shared<AccessibleAnswers>();
  listAnswers->name = [] { return FromUtf8(kControlTable[kResultList].accessibleName); };
  listAnswers->description = described;
  ServeAccessibleObject(controls[kQueryBox], queryAnswers);
  ServeAccessibleObject(controls[kResultList], listAnswers);
}

void MainWindow::MakeFonts() {
  FreeFonts();
  LOGFONTW interfaceLook{};
  if (InterfaceFontAt(dpi, interfaceLook)) {
    interfaceFont = ::CreateFontIndirectW(&interfaceLook);
  }
  // The link's own font: 13 pixels of character height at 96 DPI, normal weight, underlined,
  // in the default face, for the default character set, in proof quality.
  LOGFONTW linkLook{};
  linkLook.lfHeight = -Scale(kLinkFontPixelHeight);
  linkLook.lfWeight = kLinkFontWeight;
  linkLook.lfUnderline = TRUE;
  linkLook.lfCharSet = DEFAULT_CHARSET;
  linkLook.lfQuality = PROOF_QUALITY;
  linkFont = ::CreateFontIndirectW(&linkLook);
}

void MainWindow::FreeFonts() {
  for (HFONT* font : {&interfaceFont, &linkFont}) {
    if (*font != nullptr) {
      ::DeleteObject(*font);
      *font = nullptr;
    }
  }
}

void MainWindow::Layout() {
  HFONT font = interfaceFont != nullptr ? interfaceFont
                                        : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    HWND control = controls[index];
    if (control == nullptr) {
      continue;
    }
    const Rect& place = kControlTable[index].place;
    const int left = Scale(place.left);
    const int top = Scale(place.top);
    const int width = Scale(place.width);
    const int height = Scale(place.height);
    const ControlKind kind = kControlTable[index].kind;
    ::SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(kind == ControlKind::Hyperlink ? linkFont : font),
                   FALSE);
    if (kind != ControlKind::QueryBox) {
      ::SetWindowPos(control, nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    // The edit control is one line high, centred in the frame's client area.
    ::SetWindowPos(queryFrame, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT inside;
    ::GetClientRect(queryFrame, &inside);
    int lineHeight = Scale(16);
    if (HDC dc = ::GetDC(control)) {
      HGDIOBJ old = ::SelectObject(dc, font);
      TEXTMETRICW metrics;
      if (::GetTextMetricsW(dc, &metrics)) {
        lineHeight = metrics.tmHeight;
      }
      ::SelectObject(dc, old);
      ::ReleaseDC(control, dc);
    }
    lineHeight = std::min<int>(lineHeight, inside.bottom);
    ::SetWindowPos(control, nullptr, 0, (inside.bottom - lineHeight) / 2, inside.right,
                   lineHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (HWND list = controls[kResultList]) {
    for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
      ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column,
                     MAKELPARAM(Scale(kResultColumns[column].width), 0));
    }
  }
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::Show() {
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  focusBeforeDeactivation = nullptr;
  ::SetFocus(controls[kQueryBox]);
}

std::u16string MainWindow::QueryText() const {
  HWND box = controls[kQueryBox];
  if (box == nullptr) {
    return {};
  }
  const int length = ::GetWindowTextLengthW(box);
  if (length <= 0) {
    return {};
  }
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(box, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return std::u16string(text.begin(), text.end());
}

void MainWindow::ShowRows(std::shared_ptr<const ResultRows> shown) {
  rows.ShowRows(std::move(shown));
  if (HWND list = controls[kResultList]) {
    // New rows: no row is selected or focused, and the list shows its top.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&none));
    ::SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows.RowCount()), 0);
    if (rows.RowCount() > 0) {
      ::SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    }
    ::InvalidateRect(list, nullptr, TRUE);
  }
}

void MainWindow::SetCountCaption(std::u16string_view caption) {
  HWND label = controls[kCountLabel];
  if (label == nullptr) {
    return;
  }
  const std::wstring text(caption.begin(), caption.end());
  ::SetWindowTextW(label, text.c_str());
  // A reader does not speak a label that changes, and the two tab stops are where the reader is:
  // each describes itself by what the two labels show, for its "where am I". A reader may speak
  // every change of the focused control's description, so an unchanged count changes nothing.
  const std::wstring said = FromUtf8(kControlTable[kCountCaptionLabel].text) + text;
  if (said != countSpoken) {
    countSpoken = said;
    for (const std::size_t index : {kQueryBox, kResultList}) {
      ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, controls[index], OBJID_CLIENT,
                       CHILDID_SELF);
    }
  }
  announcementPending = true;
  ::SetTimer(window, kAnnounceTimerId, kAnnounceSettleMilliseconds, nullptr);
}

void MainWindow::AnnounceCount() {
  ::KillTimer(window, kAnnounceTimerId);
  announcementPending = false;
  if (IsClosing() || countSpoken.empty()) {
    return;
  }
  lastAnnouncement = countSpoken;
  AnnounceText(controls[kQueryBox], countSpoken, kCountActivity);
}

void MainWindow::RestartTimer(std::chrono::milliseconds interval) {
  if (window == nullptr || IsClosing()) {
    return;
  }
  const auto count = std::clamp<std::chrono::milliseconds::rep>(
      interval.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  timerInterval = static_cast<unsigned>(count);
  ::SetTimer(window, kTimerId, timerInterval, nullptr);  // the same id starts it afresh
}

void MainWindow::PostTask(std::function<void()> task) {
  if (window == nullptr) {
    return;
  }
  tasks.push_back(std::move(task));
  if (!::PostMessageW(window, kTaskMessage, 0, 0)) {
    tasks.pop_back();
  }
}

void MainWindow::RunPostedTask() {
  if (tasks.empty()) {
    return;
  }
  std::function<void()> task = std::move(tasks.front());
  tasks.pop_front();
  if (task) {
    task();
  }
}

LRESULT MainWindow::AnswerDisplayInfo(LPARAM lParam) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
  // Copied into the list view's own buffer, which it keeps for as long as it needs the text (a
  // tooltip or a reader may read a cell after the next cell has been asked for).
  if ((info->item.mask & LVIF_TEXT) != 0 && info->item.pszText != nullptr &&
      info->item.cchTextMax > 0) {
    const std::u16string cell = rows.CellShown(info->item.iItem, info->item.iSubItem);
    const std::size_t length =
        std::min(cell.size(), static_cast<std::size_t>(info->item.cchTextMax) - 1);
    std::copy_n(cell.begin(), length, info->item.pszText);
    info->item.pszText[length] = L'\0';
  }
  return 0;
}

void MainWindow::FocusARow() {
  HWND list = controls[kResultList];
  if (list == nullptr || rows.RowCount() == 0 ||
      ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) != -1) {
    return;
  }
  LVITEMW focused{};
  focused.state = LVIS_FOCUSED;
  focused.stateMask = LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focused));
}

LRESULT MainWindow::ColourControl(HDC dc, HWND control) {
  const ControlDescription* description = DescriptionOfId(::GetDlgCtrlID(control));
  if (description == nullptr) {
    return reinterpret_cast<LRESULT>(faceBrush);
  }
  ::SetTextColor(dc, ToColorRef(description->textColour));
  if (description->kind == ControlKind::QueryBox) {
    ::SetBkColor(dc, ToColorRef(kWhite));
    return reinterpret_cast<LRESULT>(whiteBrush);
  }
  // The labels: an opaque button-face patch on the picture.
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, ToColorRef(kButtonFace));
  return reinterpret_cast<LRESULT>(faceBrush);
}

void MainWindow::PaintBackground(HDC dc) {
  RECT client;
  ::GetClientRect(window, &client);
  background.Paint(dc, client, faceBrush);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->window = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == ControlId(kQueryBox) && HIWORD(wParam) == EN_CHANGE) {
        // Every edit puts off an announcement still waiting.
        if (announcementPending) {
          ::SetTimer(window, kAnnounceTimerId, kAnnounceSettleMilliseconds, nullptr);
        }
        RaiseQueryEdited();
      }
      return 0;  // Enter's IDOK and Esc's IDCANCEL from the dialog navigation do nothing
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == controls[kResultList]) {
        if (header->code == LVN_GETDISPINFOW) {
          return AnswerDisplayInfo(lParam);
        }
        if (header->code == LVN_ODFINDITEMW) {
          return -1;  // no search by typing over the rows
        }
        if (header->code == NM_SETFOCUS) {
          FocusARow();
        }
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
      PaintBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_TIMER:
      if (wParam == kTimerId) {
        RaiseTimerTick();
        return 0;
      }
      if (wParam == kAnnounceTimerId) {
        AnnounceCount();
        return 0;
      }
      break;
    case kTaskMessage:
      RunPostedTask();
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: the focus leaves with the window and comes back where it was.
      if (LOWORD(wParam) == WA_INACTIVE) {
        focusBeforeDeactivation = ::GetFocus();
      } else {
        HWND focus = focusBeforeDeactivation;
        if (focus == nullptr || !::IsChild(window, focus)) {
          focus = controls[kQueryBox];
        }
        ::SetFocus(focus);
      }
      return 0;
    case WM_DPICHANGED: {
      dpi = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      background.ScaleTo(dpi);
      MakeFonts();
      Layout();
      return 0;
    }
    case WM_CLOSE:
      // No handler can refuse a close request: the window goes at once.
      MarkClosing();
      ::KillTimer(window, kTimerId);
      ::KillTimer(window, kAnnounceTimerId);
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::KillTimer(window, kTimerId);
      ::KillTimer(window, kAnnounceTimerId);
      // The program's only window: its end ends the message loop.
      if (quitOnDestroy) {
        ::PostQuitMessage(0);
      }
      return 0;
    case WM_NCDESTROY: {
      HWND destroyed = std::exchange(window, nullptr);
      ::SetWindowLongPtrW(destroyed, GWLP_USERDATA, 0);
      controls.fill(nullptr);
      queryFrame = nullptr;
      tasks.clear();
      return ::DefWindowProcW(destroyed, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quivella::windows
