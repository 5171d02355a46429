// The result list on Windows: an owner-data list view in report style (grid lines, full-row
// single selection, the three columns of the description), which asks the window for each cell's
// text as it draws and holds no copy of the rows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "search/result_list_rows.h"

namespace quivella::windows {

// Creates the list in parent, hidden, with id, its colours and its three columns; name is its
// window text, which a list view does not show. Returns null when it cannot be created.
HWND CreateResultList(HWND parent, int id, const wchar_t* name, COLORREF text, HINSTANCE instance);

// Sets the columns' widths for dpi.
void ScaleColumns(HWND list, UINT dpi);

// Makes the list show count rows, none of them selected or focused, from the top.
void ShowRowCount(HWND list, int count);

// Answers the list's request for a cell's text (LVN_GETDISPINFOW) from rows, copying the text
// into the buffer the list hands over, which it keeps for as long as it needs the text.
void AnswerDisplayInfo(const ResultListRows& rows, NMLVDISPINFOW& info);

// Gives the first row the focus, not the selection, when no row has it: the list has just taken
// the keyboard focus.
void FocusARow(HWND list);

}  // namespace quivella::windows
