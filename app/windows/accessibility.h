// What assistive technology learns of the main window's controls on Windows: the names of the
// query box and the result list (kControlTable's accessible names), and the hyperlink as a link
// named by its caption whose default action jumps to its target. Given as annotations of the
// system's accessibility proxies (IAccPropServices), so the controls keep their own objects.
#pragma once

#include <windows.h>

#include <array>

#include "app/window_description.h"

namespace quivella::windows {

// Annotates the controls of kControlTable's rows (null handles are skipped). Returns whether
// every annotation was taken; a system without the annotation service takes none, which leaves
// the controls as they are.
bool NameControls(const std::array<HWND, kControlTable.size()>& controls);

// Removes the annotations again, as a window that is destroyed should.
void ForgetControlNames(const std::array<HWND, kControlTable.size()>& controls);

}  // namespace quivella::windows
