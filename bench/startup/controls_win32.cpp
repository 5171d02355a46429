// The start-up benchmark's honest reference on Windows: a Win32 window with the program's seven
// controls (an edit box, an owner-data report list view with its three columns, three labels, a
// link drawn in its own underlined font, the hourly timer), their texts and colours in the
// interface font, the background picture decoded by the Windows Imaging Component and tiled, and
// the program's icon and manifest (controls_win32.rc), built from the window's fixed description
// (app/window_description.h) and shown. It does none of the program's own work: no banks, no
// network, no regular expression, no screen-reader objects. It ends when the window is closed.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/window_description.h"

namespace {

using namespace quivella;

// Resource number of the program's icon in controls_win32.rc, used for both the large class icon
// and the small one.
constexpr int kIconId = 1;
// Resource number of the background picture, which DecodePicture reads as raw file bytes.
constexpr int kPictureId = 101;
// Control of row i gets id kFirstControlId + i, so WindowProc can turn a control's id back into
// its row by subtracting this.
constexpr int kFirstControlId = 100;
constexpr std::size_t kLinkIndex = 5;

COLORREF ToColorRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

// The first call asks for the needed length, counting the terminator: "ab" gives 3. When it fails
// and gives 0, a one-unit buffer is used, the second call writes nothing, and the result is empty.
std::wstring Wide(const char* utf8) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), length);
  // Drops the terminator that the -1 length made the conversion write, so "ab" ends as two units.
  text.resize(text.size() - 1);
  return text;
}

// Releases a COM interface pointer when it goes.
template <typename T>
struct Com {
  // The owned interface pointer; null until Out hands its address to a creating call.
  T* p = nullptr;
  ~Com() {
    if (p != nullptr) {
      p->Release();
    }
  }
  // Hands the pointer's address to a COM call that fills it, so whatever was created is released
  // when the wrapper goes out of scope.
  T** Out() { return &p; }
  T* operator->() const { return p; }
};

// Brushes and fonts made once in wWinMain before the window exists and read by MakeControl and
// WindowProc; none is freed before the process ends.
struct State {
  // Button-face colour: the background when there is no picture, and the background of labels and
  // the link.
  HBRUSH face = nullptr;
  // Stays null when DecodePicture fails, and WindowProc then falls back to face.
  HBRUSH picture = nullptr;
  HFONT interfaceFont = nullptr;
  HFONT linkFont = nullptr;
};
State Window;

// Decodes the picture resource into a pattern brush that tiles it; null when it cannot.
HBRUSH DecodePicture(HINSTANCE instance) {
  // With no resource, found and then loaded and bytes are null, and the first test below returns
  // null.
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(kPictureId), MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found != nullptr ? ::LoadResource(instance, found) : nullptr;
  auto* bytes = static_cast<BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICBitmapSource> converted;
  UINT width = 0;
  UINT height = 0;
  // The || chain stops at the first failure, and each Com wrapper releases what had been created
  // up to that point.
  if (bytes == nullptr ||
      FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))) ||
      FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(bytes, ::SizeofResource(instance, found))) ||
      FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) ||
      FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.p, converted.Out())) ||
      FAILED(converted->GetSize(&width, &height))) {
    return nullptr;
  }
  // The conversion to 32bppBGR gives four bytes per pixel, so each row is width * 4 bytes: a 64 by
  // 32 picture needs 8192 bytes.
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * 4 * height);
  if (FAILED(converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()),
                                   pixels.data()))) {
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // A negative height makes the DIB top-down, so the rows keep the order WIC copied them in.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    return nullptr;
  }
  // The copy must finish, and GdiFlush must run, before GDI reads the section's bits to make the
  // brush.
  std::copy(pixels.begin(), pixels.end(), static_cast<BYTE*>(bits));
  ::GdiFlush();
  return ::CreatePatternBrush(bitmap);
}

// Makes the two fonts sent to the controls. Each one stays null if the system call fails.
void MakeFonts() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    // The message font in the non-client metrics is the system's interface font.
    Window.interfaceFont = ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  LOGFONTW link{};
  // A negative height asks for a character height in pixels, not a cell height.
  link.lfHeight = -kLinkFontPixelHeight;
  link.lfWeight = kLinkFontWeight;
  link.lfUnderline = TRUE;
  link.lfCharSet = DEFAULT_CHARSET;
  link.lfQuality = PROOF_QUALITY;
  Window.linkFont = ::CreateFontIndirectW(&link);
}

// Makes the control of row index in window, or starts the timer; false when one cannot be made.
bool MakeControl(HWND window, HINSTANCE instance, std::size_t index) {
  // Row index of kControlTable describes the control's kind, text, place, colour and, for the
  // timer, its interval.
  const ControlDescription& row = kControlTable[index];
  const std::wstring text = Wide(row.text);
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index));
  const Rect& r = row.place;
  HWND made = nullptr;
  switch (row.kind) {
    case ControlKind::QueryBox:
      made = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, text.c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL,
                               r.left, r.top, r.width, r.height, window, id, instance, nullptr);
      break;
    // Owner-data list view: it stores no items, only the style, colours and columns set here.
    case ControlKind::ResultList: {
      made = ::CreateWindowExW(
          WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL, r.left,
          r.top, r.width, r.height, window, id, instance, nullptr);
      if (made == nullptr) {
        return false;
      }
      ::SendMessageW(made, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
      ::SendMessageW(made, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ToColorRef(kWhite)));
      ::SendMessageW(made, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ToColorRef(kWhite)));
      ::SendMessageW(made, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ToColorRef(row.textColour)));
      for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
        // Each caption is char16_t text. Windows' wchar_t is also 16 bits, so the units are copied
        // across one for one.
        std::wstring caption(kResultColumns[column].caption,
                             kResultColumns[column].caption + std::char_traits<char16_t>::length(
                                                                  kResultColumns[column].caption));
        LVCOLUMNW info{};
        info.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        info.fmt = LVCFMT_LEFT;
        info.cx = kResultColumns[column].width;
        info.pszText = caption.data();
        info.iSubItem = static_cast<int>(column);
        ::SendMessageW(made, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
      }
      break;
    }
    case ControlKind::Label:
      made = ::CreateWindowExW(
          0, WC_STATICW, text.c_str(),
          WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, r.left, r.top,
          r.width, r.height, window, id, instance, nullptr);
      break;
    case ControlKind::Hyperlink:
      made = ::CreateWindowExW(
          0, WC_STATICW, text.c_str(),
          WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY | SS_NOPREFIX, r.left,
          r.top, r.width, r.height, window, id, instance, nullptr);
      break;
    case ControlKind::Timer:
      // The timer is not a window, so it gets no font and the function returns here. It posts
      // WM_TIMER to the window with id 1 every interval milliseconds.
      return ::SetTimer(window, 1, static_cast<UINT>(row.interval), nullptr) != 0;
  }
  if (made == nullptr) {
    return false;
  }
  ::SendMessageW(made, WM_SETFONT,
                 reinterpret_cast<WPARAM>(
                     row.kind == ControlKind::Hyperlink ? Window.linkFont : Window.interfaceFont),
                 FALSE);
  return true;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Paints the whole client area with the tiled picture, or else plain button face. Returning 1
    // tells Windows the background is done.
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client,
                 Window.picture != nullptr ? Window.picture : Window.face);
      return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // The id is unsigned, so a child whose id is below kFirstControlId wraps to a huge index and
      // fails the range check below.
      const auto index = static_cast<std::size_t>(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) -
                                                  kFirstControlId);
      auto* dc = reinterpret_cast<HDC>(wParam);
      if (index < kControlTable.size()) {
        ::SetTextColor(dc, ToColorRef(kControlTable[index].textColour));
      }
      // Edit boxes get a white background. Labels and the link get button face, with SetBkColor
      // matching it behind their text.
      if (message == WM_CTLCOLOREDIT) {
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
      }
      ::SetBkColor(dc, ToColorRef(kButtonFace));
      return reinterpret_cast<LRESULT>(Window.face);
    }
    // Closing the window ends the message loop through WM_QUIT with exit code 0.
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&classes);
  // COM must be started before DecodePicture's CoCreateInstance.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
    return 1;
  }
  // Brushes and fonts are made before the window and its controls, because MakeControl sends the
  // fonts and WindowProc paints with the brushes.
  Window.face = ::CreateSolidBrush(ToColorRef(kButtonFace));
  Window.picture = DecodePicture(instance);
  MakeFonts();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconId),
                                                        IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = L"SameControlsWindow";
  ::RegisterClassExW(&windowClass);
  // Centres the window's outer size on the primary screen's rectangle.
  const Point place =
      CentredPlace({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
  // WS_EX_CONTROLPARENT and IsDialogMessageW in the loop let Tab move between the WS_TABSTOP
  // controls. WS_CLIPCHILDREN keeps the background fill off the controls.
  HWND window =
      ::CreateWindowExW(WS_EX_CONTROLPARENT, L"SameControlsWindow", L"Same-controls Win32 window",
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, place.x, place.y,
                        kOuterWidth, kOuterHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  // Creation stops at the first row that fails, and the program exits with 1.
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    if (!MakeControl(window, instance, index)) {
      return 1;
    }
  }
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::SetForegroundWindow(window);
  ::SetFocus(::GetDlgItem(window, kFirstControlId));
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 on error, so the test > 0 ends the loop on either.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  ::CoUninitialize();
  // After WM_QUIT, wParam holds the code given to PostQuitMessage.
  return static_cast<int>(message.wParam);
}
