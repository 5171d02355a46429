// The main window on Windows: creation and layout at the window's DPI, the controls' colours, the
// picture, the timers, the three events forwarded to the controller, and the window port.
#include "app/windows/main_window.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <utility>

#include "app/windows/hyperlink_control.h"
#include "app/windows/result_list.h"
#include "app/windows/system_functions.h"
#include "resource_ids.h"

namespace quivella::windows {
namespace {

// Registered by RegisterClasses and named again in Create; a class that already exists counts as
// registered.
constexpr const wchar_t* kMainClass = L"QuivellaMainWindow";
// WM_TIMER tells the two timers apart by these ids: id 1 repeats and drives TimerTick, id 2 is
// killed on its first tick, so each StartAnnouncementWait fires once.
constexpr UINT_PTR kTimerId = 1;
constexpr UINT_PTR kAnnounceTimerId = 2;
// Carries no payload: each posted message runs only the oldest queued task, so tasks run in the
// order they were posted, one per message.
constexpr UINT kTaskMessage = WM_APP + 1;
// A control's id is its row index in kControlTable plus this base, e.g. row 2 gets id 102;
// DescriptionOfId undoes the sum.
constexpr int kFirstControlId = 100;
// The activity the count's announcements belong to: a newer one replaces one still unspoken.
constexpr const wchar_t* kCountActivity = L"Quivella.Count";

// Must match DescriptionOfId: WM_COMMAND and ColourControl both identify a control by this id.
int ControlId(std::size_t index) { return kFirstControlId + static_cast<int>(index); }

// Ids below 100 or past the table's last row (e.g. 0 from a child that has no id) give null, which
// ColourControl answers with the button-face brush.
const ControlDescription* DescriptionOfId(int id) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(kControlTable.size())) {
    return nullptr;
  }
  return &kControlTable[static_cast<std::size_t>(index)];
}

// Copies UTF-16 code units one by one into wchar_t, which is 16 bits on Windows, so no conversion
// takes place.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

MainWindow::MainWindow(std::shared_ptr<WindowController> shell)
    : controller(std::move(shell)), link(kForumLink) {}

// A live window is destroyed first, and its WM_NCDESTROY runs Destroyed; the detach that follows
// also covers a window that was never created.
MainWindow::~MainWindow() {
  if (window != nullptr) {
    ::DestroyWindow(window);
  }
  controller->Attach(nullptr);
}

// When the resource icon is missing, the stock application icon stands in; an empty small icon
// lets the system shrink the large one.
bool MainWindow::RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW main{};
  main.cbSize = sizeof(main);
  main.lpfnWndProc = WindowProc;
  main.hInstance = instance;
  main.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(QUIVELLA_ICON));
  if (main.hIcon == nullptr) {
    main.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  }
  main.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(QUIVELLA_ICON),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  main.lpszClassName = kMainClass;
  return (::RegisterClassExW(&main) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) &&
         RegisterQueryBoxClass(instance) && RegisterHyperlinkClass(instance);
}

// MulDiv rounds to nearest: 100 pixels at 144 DPI give 150, and 13 give 20 (19.5 rounded up).
int MainWindow::Scale(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// Order matters: classes, brush and picture come first, the window next, then controls at the
// window's own DPI; the controller is attached last.
bool MainWindow::Create(HINSTANCE instance) {
  if (!RegisterClasses(instance)) {
    return false;
  }
  faceBrush.Reset(::CreateSolidBrush(ToColorRef(kButtonFace)));
  // The picture's decoder is a COM object: the front end has initialized COM for the thread.
  // Without a picture the ground is button face everywhere.
  background.LoadResource(instance, QUIVELLA_BACKGROUND);
  // The outer size at the primary screen's DPI, centred over the whole screen: the screen less
  // the size's growth over the unscaled one centres the scaled size by the same rule.
  dpi = SystemDpi();
  const int width = Scale(kOuterWidth);
  const int height = Scale(kOuterHeight);
  // For example, an unscaled width of 400 scaled to 600 on a 1920-pixel screen leaves a 1720-pixel
  // area; centring 400 in it gives x = 660, as centring 600 in 1920 does.
  const Point place = CentredPlace({0, 0, ::GetSystemMetrics(SM_CXSCREEN) - (width - kOuterWidth),
                                    ::GetSystemMetrics(SM_CYSCREEN) - (height - kOuterHeight)});
  const std::wstring title = FromUtf8(kWindowTitle);
  window = ::CreateWindowExW(WS_EX_CONTROLPARENT, kMainClass, title.c_str(),
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, place.x,
                             place.y, width, height, nullptr, nullptr, instance, this);
  if (window == nullptr) {
    return false;
  }
  // The window may sit on a monitor whose DPI differs from the system DPI; the fonts and layout
  // built in CreateControls use this value.
  dpi = WindowDpi(window);
  background.ScaleTo(dpi);
  // Destroying here runs WM_NCDESTROY, which clears window and the control handles, so a failed
  // Create leaves Handle() null.
  if (!CreateControls(instance)) {
    ::DestroyWindow(window);
    return false;
  }
  // Attached only once every control exists, so the controller never reaches a half-built port.
  controller->Attach(this);
  return true;
}

// The Timer row makes no window and leaves its controls slot null; any other control that cannot
// be created fails the whole window.
bool MainWindow::CreateControls(HINSTANCE instance) {
  MakeFonts();
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    const ControlDescription& control = kControlTable[index];
    const std::wstring text = FromUtf8(control.text);
    HWND created = nullptr;
    switch (control.kind) {
      case ControlKind::QueryBox:
        // The query box is a frame around an edit control: controls keeps the edit, which gets
        // focus, text and reader answers, while showing and placing go through the frame.
        queryBox = CreateQueryBox(window, ControlId(index), instance);
        created = queryBox.edit;
        break;
      case ControlKind::ResultList: {
        // A list view shows no text of its own; its text is its name for assistive technology
        // that reads names from window texts.
        const std::wstring name = FromUtf8(control.accessibleName);
        // Creates the owner-data list view; its rows are supplied later through LVN_GETDISPINFOW
        // from rows.
        created = CreateResultList(window, ControlId(index), name.c_str(),
                                   ToColorRef(control.textColour), instance);
        break;
      }
      case ControlKind::Label:
        created = ::CreateWindowExW(
            0, WC_STATICW, text.c_str(),
            WS_CHILD | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, 0, 0, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(index))), instance, nullptr);
        break;
      case ControlKind::Hyperlink:
        // Created with an empty rectangle; Layout gives it its place and font.
        created = CreateHyperlink(window, ControlId(index), text.c_str(), RECT{}, link, instance);
        break;
      case ControlKind::Timer:
        // Counting from here, before the created event.
        timerInterval = static_cast<unsigned>(control.interval);
        // SetTimer returns 0 on failure, which fails creation like a missing control.
        if (::SetTimer(window, kTimerId, timerInterval, nullptr) == 0) {
          return false;
        }
        // Skips the null check below, since a timer has no window.
        continue;
    }
    if (created == nullptr) {
      return false;
    }
    controls[index] = created;
  }
  // Controls are placed and given fonts before the loop below shows them without activating them.
  Layout();
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    if (controls[index] != nullptr) {
      ::ShowWindow(index == kQueryBox ? queryBox.frame : controls[index], SW_SHOWNA);
    }
  }
  // Needs the controls made above, because the answers are served on their windows.
  ServeReaders();
  return true;
}

void MainWindow::ServeReaders() {
  // Captures this and reads countDescription at each request, so readers always get the latest
  // count set by DescribeCount.
  const auto described = [this] { return countDescription; };
  queryAnswers = std::make_shared<AccessibleAnswers>();
  queryAnswers->name = [] { return FromUtf8(kControlTable[kQueryBox].accessibleName); };
  queryAnswers->description = described;
  listAnswers = std::make_shared<AccessibleAnswers>();
  listAnswers->name = [] { return FromUtf8(kControlTable[kResultList].accessibleName); };
  listAnswers->description = described;
  ServeAccessibleObject(controls[kQueryBox], queryAnswers);
  ServeAccessibleObject(controls[kResultList], listAnswers);
}

// Runs again on each DPI change; Layout must follow it so the controls get the new fonts.
void MainWindow::MakeFonts() {
  LOGFONTW interfaceLook{};
  // When no interface font is found this stays empty, and Layout falls back to the stock GUI font.
  interfaceFont.Reset(InterfaceFontAt(dpi, interfaceLook) ? ::CreateFontIndirectW(&interfaceLook)
                                                          : nullptr);
  // The link's own font: 13 pixels of character height at 96 DPI, normal weight, underlined,
  // in the default face, for the default character set, in proof quality.
  LOGFONTW linkLook{};
  // A negative height asks for character height rather than cell height; scaled, 13 pixels become
  // -20 at 144 DPI.
  linkLook.lfHeight = -Scale(kLinkFontPixelHeight);
  linkLook.lfWeight = kLinkFontWeight;
  linkLook.lfUnderline = TRUE;
  linkLook.lfCharSet = DEFAULT_CHARSET;
  linkLook.lfQuality = PROOF_QUALITY;
  linkFont.Reset(::CreateFontIndirectW(&linkLook));
}

void MainWindow::Layout() {
  HFONT font =
      interfaceFont ? interfaceFont.Get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    HWND control = controls[index];
    if (control == nullptr) {
      continue;
    }
    const Rect& place = kControlTable[index].place;
    // Both edges are scaled rather than the width, so neighbouring controls keep sharing an edge:
    // left 10 and width 15 at 144 DPI give 15 to 38.
    const RECT scaled{Scale(place.left), Scale(place.top), Scale(place.left + place.width),
                      Scale(place.top + place.height)};
    // The query box's frame and edit are placed together by PlaceQueryBox, which also sets the
    // font.
    if (index == kQueryBox) {
      PlaceQueryBox(queryBox, scaled, font);
      continue;
    }
    // The link may get a null font when its creation failed; the link then draws in the device
    // context's font.
    const HFONT used = index == kHyperlink ? linkFont.Get() : font;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(used), FALSE);
    ::SetWindowPos(control, nullptr, scaled.left, scaled.top, scaled.right - scaled.left,
                   scaled.bottom - scaled.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Column widths follow the DPI as the control sizes do.
  if (HWND list = controls[kResultList]) {
    ScaleColumns(list, dpi);
  }
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::Show() {
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  // Forgets the focus saved at an earlier deactivation so the query box takes the focus now.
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
  // One extra character leaves room for the terminator GetWindowTextW writes: for "abc" the buffer
  // holds 4, and 3 are copied and kept.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(box, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return std::u16string(text.begin(), text.end());
}

// The owner-data list holds no text; it is only told the row count and asks rows for each cell.
void MainWindow::ShowRows(std::shared_ptr<const ResultRows> shown) {
  rows.ShowRows(std::move(shown));
  if (HWND list = controls[kResultList]) {
    ShowRowCount(list, rows.RowCount());
  }
}

void MainWindow::SetCountCaption(std::u16string_view caption) {
  if (HWND label = controls[kCountLabel]) {
    ::SetWindowTextW(label, Wide(caption).c_str());
  }
}

void MainWindow::RestartTimer(std::chrono::milliseconds interval) {
  // After Closing, a restart is refused, so the timer killed in WM_CLOSE cannot start again.
  if (window == nullptr || controller->IsClosing()) {
    return;
  }
  // Out-of-range intervals are pulled into the range SetTimer accepts, e.g. 0 ms becomes
  // USER_TIMER_MINIMUM.
  const auto count = std::clamp<std::chrono::milliseconds::rep>(
      interval.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  timerInterval = static_cast<unsigned>(count);
  ::SetTimer(window, kTimerId, timerInterval, nullptr);  // the same id starts it afresh
}

void MainWindow::PostTask(std::function<void()> task) {
  if (window == nullptr) {
    return;
  }
  // Queued before posting; when the post fails, the task is taken back out so the queue stays one
  // task per pending message.
  tasks.push_back(std::move(task));
  if (!::PostMessageW(window, kTaskMessage, 0, 0)) {
    tasks.pop_back();
  }
}

void MainWindow::RunPostedTask() {
  if (tasks.empty()) {
    return;
  }
  // Taken off the queue before it runs, so a task that posts another task leaves the queue in
  // order.
  std::function<void()> task = std::move(tasks.front());
  tasks.pop_front();
  if (task) {
    task();
  }
}

void MainWindow::DescribeCount(std::u16string_view spoken) {
  countDescription = Wide(spoken);
  // Tells readers that both tab stops' descriptions changed; their answers read countDescription
  // again.
  for (const std::size_t index : {kQueryBox, kResultList}) {
    ::NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, controls[index], OBJID_CLIENT, CHILDID_SELF);
  }
}

void MainWindow::StartAnnouncementWait(std::chrono::milliseconds wait) {
  // Reusing kAnnounceTimerId restarts a pending wait instead of adding a second one.
  if (window != nullptr) {
    ::SetTimer(window, kAnnounceTimerId, static_cast<UINT>(wait.count()), nullptr);
  }
}

void MainWindow::Announce(std::u16string_view spoken) {
  lastAnnouncement = Wide(spoken);
  AnnounceText(controls[kQueryBox], lastAnnouncement, kCountActivity);
}

LRESULT MainWindow::ColourControl(HDC dc, HWND control) {
  // Each control is found by its id; ids outside the table get the button-face brush.
  const ControlDescription* description = DescriptionOfId(::GetDlgCtrlID(control));
  if (description == nullptr) {
    return reinterpret_cast<LRESULT>(faceBrush.Get());
  }
  ::SetTextColor(dc, ToColorRef(description->textColour));
  // The edit draws dark text on white with the white stock brush.
  if (description->kind == ControlKind::QueryBox) {
    ::SetBkColor(dc, ToColorRef(kWhite));
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  // The labels: an opaque button-face patch on the picture.
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, ToColorRef(kButtonFace));
  return reinterpret_cast<LRESULT>(faceBrush.Get());
}

// dpi is set first because Scale, the picture and MakeFonts all read it, and fonts are rebuilt
// before Layout hands them to the controls.
void MainWindow::ChangeDpi(UINT newDpi, const RECT& suggested) {
  dpi = newDpi;
  ::SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  background.ScaleTo(dpi);
  MakeFonts();
  Layout();
}

void MainWindow::Destroyed() {
  // Clears every handle, so port calls that check a control (QueryText, ShowRows, SetCountCaption)
  // do nothing afterwards.
  controls.fill(nullptr);
  queryBox = {};
  tasks.clear();
  controller->Attach(nullptr);
}

// Messages sent before WM_NCCREATE find no pointer stored and go to DefWindowProcW; window is set
// at WM_NCCREATE so HandleMessage can use it during creation.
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
      // Only edits in the query box reach the controller; other commands are swallowed.
      if (LOWORD(wParam) == ControlId(kQueryBox) && HIWORD(wParam) == EN_CHANGE) {
        controller->QueryEdited();
      }
      return 0;  // Enter's IDOK and Esc's IDCANCEL from the dialog navigation do nothing
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only notifications from the result list are answered; the rest go to DefWindowProcW.
      if (header->hwndFrom == controls[kResultList]) {
        switch (header->code) {
          case LVN_GETDISPINFOW:
            AnswerDisplayInfo(rows, *reinterpret_cast<NMLVDISPINFOW*>(lParam));
            return 0;
          case LVN_ODFINDITEMW:
            // -1 reports no matching row, so typing over the list selects nothing.
            return -1;  // no search by typing over the rows
          case NM_SETFOCUS:
            FocusARow(header->hwndFrom);
            return 0;
          default:
            break;
        }
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window, &client);
      // Paints the picture, or button face without it, over the whole client area; returning 1
      // marks the background as erased.
      background.Paint(reinterpret_cast<HDC>(wParam), client, faceBrush.Get());
      return 1;
    }
    case WM_TIMER:
      if (wParam == kTimerId) {
        controller->TimerTick();
        return 0;
      }
      if (wParam == kAnnounceTimerId) {
        ::KillTimer(window, kAnnounceTimerId);
        controller->AnnouncementDue();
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
        // A saved focus that is no longer a child of this window (e.g. a destroyed control) falls
        // back to the query box.
        if (focus == nullptr || !::IsChild(window, focus)) {
          focus = controls[kQueryBox];
        }
        ::SetFocus(focus);
      }
      return 0;
    case WM_DPICHANGED:
      // HIWORD of wParam carries the new DPI and lParam the rectangle the system suggests for it.
      ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // No handler can refuse a close request: the window goes at once.
      controller->Closing();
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
      // window is cleared before Destroyed runs, so the port's window checks fail from here; the
      // saved handle serves the last calls.
      HWND destroyed = std::exchange(window, nullptr);
      ::SetWindowLongPtrW(destroyed, GWLP_USERDATA, 0);
      Destroyed();
      return ::DefWindowProcW(destroyed, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quivella::windows
