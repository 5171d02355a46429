// The hyperlink control on Windows: a child window of its own class that draws its caption
// centred on button face in the colour of its HyperlinkState, shows the pointing hand, holds the
// mouse capture while the pointer is over it and opens the target on a left press. It never
// takes the focus.
#pragma once

#include <windows.h>

#include "app/hyperlink_state.h"

namespace quivella::windows {

inline constexpr const wchar_t* kHyperlinkClass = L"QuivellaHyperlink";

// Registers the hyperlink's window class; true when it is registered (also already).
bool RegisterHyperlinkClass(HINSTANCE instance);

// Creates a hyperlink child of parent, hidden, with the caption; state must outlive the window.
// Its font is set with WM_SETFONT; the caller keeps the font alive.
HWND CreateHyperlink(HWND parent, int id, const wchar_t* caption, const RECT& place,
                     HyperlinkState& state, HINSTANCE instance);

}  // namespace quivella::windows
