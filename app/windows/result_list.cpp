// The owner-data result list.
#include "app/windows/result_list.h"

#include <algorithm>
#include <string>

#include "app/window_description.h"
#include "app/windows/scoped_handles.h"

namespace quivella::windows {

HWND CreateResultList(HWND parent, int id, const wchar_t* name, COLORREF text, HINSTANCE instance) {
  // No WS_VISIBLE, so the list is hidden. With LVS_OWNERDATA the list keeps only a row count and
  // asks its parent for each cell's text through LVN_GETDISPINFOW.
  HWND list = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, name,
      WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (list == nullptr) {
    return nullptr;
  }
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  // The background and the text background are set to the same white, so cells show no band of
  // another colour behind their text.
  const COLORREF white = ToColorRef(kWhite);
  ::SendMessageW(list, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(white));
  ::SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(white));
  ::SendMessageW(list, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(text));
  for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
    const std::u16string_view source = kResultColumns[column].caption;
    // Each UTF-16 unit is copied into a wchar_t. The caption must outlive the insert message that
    // reads pszText.
    std::wstring caption(source.begin(), source.end());
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.fmt = LVCFMT_LEFT;
    info.cx = kResultColumns[column].width;
    info.pszText = caption.data();
    info.iSubItem = static_cast<int>(column);
    // A negative result means the insert failed. The whole list is destroyed so the caller never
    // holds a list with missing columns.
    if (::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info)) < 0) {
      ::DestroyWindow(list);
      return nullptr;
    }
  }
  return list;
}

void ScaleColumns(HWND list, UINT dpi) {
  for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
    // Widths are scaled from the 96-DPI values each time, so repeated calls don't compound. For
    // example, 200 at 144 DPI gives MulDiv(200, 144, 96) = 300.
    const int width = ::MulDiv(kResultColumns[column].width, static_cast<int>(dpi), 96);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
  }
}

void ShowRowCount(HWND list, int count) {
  LVITEMW none{};
  // Item -1 with state 0 under this mask clears selection and focus on every row before the count
  // changes.
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  ::SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  // Row 0 exists only when count is above zero. Showing it scrolls the list back to the top.
  if (count > 0) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
  }
  ::InvalidateRect(list, nullptr, TRUE);
}

void AnswerDisplayInfo(const ResultListRows& rows, NMLVDISPINFOW& info) {
  // A tooltip or a reader may read a cell after the next cell has been asked for: the text goes
  // into the list's own buffer, never into one of the window's that the next request reuses.
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.pszText == nullptr ||
      info.item.cchTextMax <= 0) {
    // Requests without text, or without a buffer of positive size, are left as they came.
    return;
  }
  const std::u16string cell = rows.CellShown(info.item.iItem, info.item.iSubItem);
  // One unit is kept back for the NUL. For example, if cchTextMax is 260 and the cell has 300
  // units, 259 are copied and the NUL goes at index 259.
  const std::size_t length =
      std::min(cell.size(), static_cast<std::size_t>(info.item.cchTextMax) - 1);
  std::copy_n(cell.begin(), length, info.item.pszText);
  info.item.pszText[length] = L'\0';
}

void FocusARow(HWND list) {
  // Nothing is done when the list is empty or when LVM_GETNEXTITEM already finds a focused row.
  if (::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) <= 0 ||
      ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) != -1) {
    return;
  }
  LVITEMW focused{};
  focused.state = LVIS_FOCUSED;
  // Only the focus bit is in the mask, so the selection of row 0 is left untouched.
  focused.stateMask = LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focused));
}

}  // namespace quivella::windows
