// The query box on Windows: a one-line edit control inside a white, sunken frame of its own
// class, which centres the line of text vertically in the box's height; the bands above and
// below take no clicks. The frame passes the edit control's notifications and colour requests on
// to the main window and hands the focus to the edit control.
#pragma once

#include <windows.h>

namespace quivella::windows {

// Registers the frame's window class; true when it is registered (also already).
bool RegisterQueryBoxClass(HINSTANCE instance);

// The two windows of the query box.
struct QueryBox {
  HWND frame = nullptr;  // placed as the box; hidden until shown
  HWND edit = nullptr;   // the edit control, child of the frame, with the control id
};

// Creates the query box in parent, hidden, its edit control with id and no limit of its own on
// the text's length. Returns empty handles when either cannot be created.
QueryBox CreateQueryBox(HWND parent, int id, HINSTANCE instance);

// Places the frame at place (parent's client pixels) and the edit control's one line in the
// middle of the frame's height, in font.
void PlaceQueryBox(const QueryBox& box, const RECT& place, HFONT font);

}  // namespace quivella::windows
