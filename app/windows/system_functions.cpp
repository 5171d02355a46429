// Run-time look-ups of the functions of newer Windows releases, and their fallbacks.
#include "app/windows/system_functions.h"

#include <oleauto.h>

#include <string>

namespace quivella::windows {
namespace {

// Newest means no limit. LimitSystemFunctionsTo changes this value for every later look-up.
WindowsRelease Limit = WindowsRelease::Newest;

// Returns the function name of the system DLL dll (loaded from the system folder, never from
// the program's), or null when the system lacks it or the release the look-ups are limited to
// lacks it.
template <typename Function>
Function Find(const wchar_t* dll, const char* name, WindowsRelease since) {
  // The enumerators are compared by their order, Windows7 < Windows81 < Newest. Under a Windows81
  // limit, a function marked Newest gives null, so its fallback runs even on a newer system.
  if (static_cast<int>(since) > static_cast<int>(Limit)) {
    return nullptr;
  }
  HMODULE module = ::GetModuleHandleW(dll);
  if (module == nullptr) {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // A length of 0 is a failure, and a length of MAX_PATH or more means the folder did not fit in
    // the buffer.
    if (length == 0 || length >= MAX_PATH) {
      return nullptr;
    }
    const std::wstring path = std::wstring(folder, length) + L"\\" + dll;
    // The module is never freed, because the function pointers taken from it must stay callable.
    module = ::LoadLibraryW(path.c_str());  // kept for the process's life
    if (module == nullptr) {
      return nullptr;
    }
  }
  // The cast through a generic function pointer is how GetProcAddress's result is meant to be
  // used.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Windows 10 1703: DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
// Windows 8.1: PROCESS_PER_MONITOR_DPI_AWARE, and MDT_EFFECTIVE_DPI.
constexpr int kProcessPerMonitorAware = 2;
constexpr int kEffectiveDpi = 0;
// UI Automation's NotificationKind_Other and NotificationProcessing_MostRecent.
constexpr int kNotificationOther = 4;
constexpr int kProcessingMostRecent = 3;

using SetProcessDpiAwarenessContextFunction = BOOL(WINAPI*)(HANDLE);
using SetProcessDpiAwarenessFunction = HRESULT(WINAPI*)(int);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
// The provider arguments are IRawElementProviderSimple pointers, which are IUnknown pointers.
using UiaHostProviderFromHwndFunction = HRESULT(WINAPI*)(HWND, IUnknown**);
using UiaRaiseNotificationEventFunction = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);

// A BSTR owned for one call.
class OwnedBstr {
 public:
  // The string is built from the view's size, so the text needs no terminating NUL.
  explicit OwnedBstr(std::wstring_view text)
      : value(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  ~OwnedBstr() { ::SysFreeString(value); }
  BSTR Get() const { return value; }

 private:
  BSTR value;
};

}  // namespace

// Each Find compares against the limit at call time, so the new limit applies from the next
// look-up on.
void LimitSystemFunctionsTo(WindowsRelease release) { Limit = release; }

void EnableDpiAwareness() {
  if (const auto setContext = Find<SetProcessDpiAwarenessContextFunction>(
          L"user32.dll", "SetProcessDpiAwarenessContext", WindowsRelease::Newest)) {
    // A failed call falls through to the next older method. The last one, SetProcessDPIAware, sets
    // system-wide awareness.
    if (setContext(kPerMonitorAwareV2)) {
      return;
    }
  }
  if (const auto setAwareness = Find<SetProcessDpiAwarenessFunction>(
          L"shcore.dll", "SetProcessDpiAwareness", WindowsRelease::Windows81)) {
    if (SUCCEEDED(setAwareness(kProcessPerMonitorAware))) {
      return;
    }
  }
  ::SetProcessDPIAware();
}

UINT SystemDpi() {
  if (const auto forSystem =
          Find<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem", WindowsRelease::Newest)) {
    // A DPI of 0 counts as no answer, and the screen DC's LOGPIXELSX is used instead. If that also
    // fails, the result is 96.
    if (const UINT dpi = forSystem(); dpi != 0) {
      return dpi;
    }
  }
  UINT dpi = 96;
  if (HDC screen = ::GetDC(nullptr)) {
    const int pixels = ::GetDeviceCaps(screen, LOGPIXELSX);
    if (pixels > 0) {
      dpi = static_cast<UINT>(pixels);
    }
    ::ReleaseDC(nullptr, screen);
  }
  return dpi;
}

UINT WindowDpi(HWND window) {
  if (const auto forWindow =
          Find<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow", WindowsRelease::Newest)) {
    // The fallbacks run in order: the window's own DPI, then its monitor's effective DPI, then the
    // system DPI.
    if (const UINT dpi = forWindow(window); dpi != 0) {
      return dpi;
    }
  }
  if (const auto forMonitor = Find<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor",
                                                             WindowsRelease::Windows81)) {
    UINT x = 0;
    UINT y = 0;
    // The nearest monitor is used, so a window off every screen still gets one. Only the
    // horizontal DPI is used, and 0 counts as no answer.
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x != 0) {
      return x;
    }
  }
  return SystemDpi();
}

bool InterfaceFontAt(UINT dpi, LOGFONTW& font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (const auto forDpi = Find<SystemParametersInfoForDpiFunction>(
          L"user32.dll", "SystemParametersInfoForDpi", WindowsRelease::Newest)) {
    // The metrics come back already at dpi, so the message font's height needs no scaling.
    if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
      font = metrics.lfMessageFont;
      return true;
    }
  }
  // When both calls fail, font is left untouched and the result is false.
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return false;
  }
  // The system's metrics are at the primary screen's DPI.
  font = metrics.lfMessageFont;
  // The height is scaled from the system DPI to dpi with its sign kept. For example, -12 at 96 DPI
  // becomes MulDiv(-12, 144, 96) = -18 at 144 DPI.
  font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return true;
}

bool AnnounceText(HWND window, std::wstring_view text, std::wstring_view activity) {
  const auto raise = Find<UiaRaiseNotificationEventFunction>(
      L"uiautomationcore.dll", "UiaRaiseNotificationEvent", WindowsRelease::Newest);
  const auto hostOf = Find<UiaHostProviderFromHwndFunction>(
      L"uiautomationcore.dll", "UiaHostProviderFromHwnd", WindowsRelease::Windows7);
  // Both functions are needed. Under a Windows81 limit, the raise function is not found, so the
  // call returns false.
  if (raise == nullptr || hostOf == nullptr) {
    return false;
  }
  IUnknown* provider = nullptr;
  // A failed look-up of the host provider returns false without a release, since no reference is
  // held.
  if (FAILED(hostOf(window, &provider)) || provider == nullptr) {
    return false;
  }
  const OwnedBstr said(text);
  // The activity string is the notification's id, so a later notification with the same id
  // replaces one not yet spoken.
  const OwnedBstr id(activity);
  const bool raised =
      SUCCEEDED(raise(provider, kNotificationOther, kProcessingMostRecent, said.Get(), id.Get()));
  // The provider is released whether or not the event was raised. Both BSTRs are freed when the
  // function returns.
  provider->Release();
  return raised;
}

}  // namespace quivella::windows
