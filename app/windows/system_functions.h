// What the window needs of Windows releases after 7 SP1, looked up in the system's DLLs at run
// time, each with the fallback an older system gets: the DPI a window is drawn at, the process's
// DPI awareness, the interface font at a DPI, and UI Automation's notification event. The program
// imports nothing newer than Windows 7 SP1, so one file starts on every Windows from 7 SP1 to 11.
#pragma once

#include <windows.h>

#include <string_view>

namespace quivella::windows {

// Makes the process DPI aware: per monitor, version 2, from Windows 10 1703; per monitor from
// 8.1; system-wide before. The program's manifest asks for the same; a process started without
// it (a test program) gets it here.
void EnableDpiAwareness();

// Returns the primary screen's DPI (96 where the system cannot tell).
UINT SystemDpi();

// Returns the DPI the window is drawn at: its monitor's where the process is aware of each
// monitor's DPI, else the primary screen's.
UINT WindowDpi(HWND window);

// Fills font with the desktop's interface font (the message box font) at dpi: the system's own
// for that DPI from Windows 10 1607, else the one at the primary screen's DPI scaled to dpi.
// Returns false when the system gives none.
bool InterfaceFontAt(UINT dpi, LOGFONTW& font);

// Raises UI Automation's notification event (Windows 10 1709) on the element of window, so that
// a screen reader speaks text once, politely, replacing an earlier notification of the same
// activity still unspoken. Returns false where the system has no such event.
bool AnnounceText(HWND window, std::wstring_view text, std::wstring_view activity);

// The releases whose functions the look-ups may find.
enum class WindowsRelease { Windows7, Windows81, Newest };

// Makes the look-ups find only what release has, as on that system, whatever the running system
// is: the tests run the window so on a newer system to take an older system's paths.
void LimitSystemFunctionsTo(WindowsRelease release);

}  // namespace quivella::windows
