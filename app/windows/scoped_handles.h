// Owners of the system's handles and COM objects on Windows, each freed by its owner at the end
// of its scope: GDI objects (fonts, brushes, bitmaps), a window's device context, COM interface
// pointers and COM's use by the calling thread. Also the window description's texts and colours in
// the system's types.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstddef>
#include <string>
#include <utility>

#include "app/window_description.h"

namespace quivella::windows {

// Owns a GDI object (HFONT, HBRUSH, HBITMAP ...) and deletes it. Stock objects are never given to
// it.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle owned) : handle(owned) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    Reset(std::exchange(other.handle, nullptr));
    return *this;
  }
  ~GdiObject() { Reset(); }

  // Deletes the object held and holds replacement.
  void Reset(Handle replacement = nullptr) {
    if (handle != nullptr) {
      ::DeleteObject(handle);
    }
    handle = replacement;
  }
  Handle Get() const { return handle; }
  explicit operator bool() const { return handle != nullptr; }

 private:
  Handle handle = nullptr;
};

// A window's device context from GetDC, released when the owner goes.
class WindowDc {
 public:
  explicit WindowDc(HWND owner) : window(owner), dc(::GetDC(owner)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc != nullptr) {
      ::ReleaseDC(window, dc);
    }
  }
  HDC Get() const { return dc; }
  explicit operator bool() const { return dc != nullptr; }

 private:
  HWND window;
  HDC dc;
};

// Holds a COM interface pointer and releases it. Empty until a creating call fills Out().
template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer != nullptr) {
      pointer->Release();
    }
  }
  Interface* operator->() const { return pointer; }
  Interface* Get() const { return pointer; }
  // Where a creating call writes the pointer; the owner must be empty.
  Interface** Out() { return &pointer; }
  explicit operator bool() const { return pointer != nullptr; }

 private:
  Interface* pointer = nullptr;
};

// COM initialized for the calling thread, single-threaded, while the owner exists (when it could
// be). (Not the regular-expression component's apartment of search/apartment.h, which the
// program keeps itself.)
class ComOnThread {
 public:
  ComOnThread()
      : entered(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComOnThread(const ComOnThread&) = delete;
  ComOnThread& operator=(const ComOnThread&) = delete;
  ~ComOnThread() {
    if (entered) {
      ::CoUninitialize();
    }
  }

 private:
  bool entered;
};

// Returns UTF-8 text (the window description's) as UTF-16.
inline std::wstring FromUtf8(const char* text) {
  std::wstring wide;
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (size > 1) {
    wide.resize(static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    wide.pop_back();  // the terminating NUL
  }
  return wide;
}

// Returns a colour of the window description as the system's.
constexpr COLORREF ToColorRef(Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

}  // namespace quivella::windows
