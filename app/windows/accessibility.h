// What a screen reader learns of the main window's controls on Windows. A control answers the
// reader's request for its object (WM_GETOBJECT) with an IAccessible of the program's own that
// gives the answers below and leaves every other question to the system's standard object for the
// control (its children, places, states, focus and selection).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace quivella::windows {

// The answers a control gives about itself; an empty function leaves that answer to the system.
struct AccessibleAnswers {
  std::function<std::wstring()> name;
  std::function<std::wstring()> description;
  std::function<std::wstring()> value;
  long role = 0;  // a ROLE_SYSTEM_ value; 0: the system's
  // The states added to the system's, and those taken from them.
  std::function<long()> addedStates;
  long removedStates = 0;
  std::function<std::wstring()> defaultAction;
  // Carries out the default action; set together with defaultAction.
  std::function<void()> doDefaultAction;
};

// Makes control answer a reader's request for its object with answers, for as long as the
// control exists. The answers are shared: an object a reader still holds after they are gone
// answers as the system's standard object does. Returns false when the control cannot be
// subclassed.
bool ServeAccessibleObject(HWND control, std::shared_ptr<const AccessibleAnswers> answers);

}  // namespace quivella::windows
