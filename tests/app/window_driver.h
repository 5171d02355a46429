// What the shared table of window behaviours (window_behaviour_test.cpp) does to a main window,
// free of any toolkit. Each front end's test program implements it over its own window (qt/,
// windows/) and defines MakeWindowDriver; the table then runs unchanged on Linux over the Qt
// window and under wine over the Win32 window.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/link_opener.h"
#include "app/window_description.h"

namespace quivella::test {

// Keys a test presses, each sent to the control that has the keyboard focus.
enum class Key { Tab, ShiftTab, Escape, Down };

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  // Opens the main window as the program does, through the front end and the shell's
  // LoadMainWindow, with the program's handlers, and waits until it is active. The fixture has
  // prepared the scratch temporary directory and the clock.
  virtual void Open() = 0;
  // Destroys what is left of the window.
  virtual void Close() = 0;
  // Whether the window is gone: closed and destroyed.
  virtual bool IsGone() = 0;

  // Types text into the query box as the keyboard does, one character at a time; '\b' deletes
  // the character before the caret.
  virtual void Type(std::u16string_view text) = 0;
  // Empties the query box by selecting all its text and deleting it: one edit.
  virtual void ClearQuery() = 0;
  virtual std::u16string QueryText() = 0;
  // The count label's caption.
  virtual std::u16string CountCaption() = 0;
  // The result list's rows and cells, as the list shows them.
  virtual int RowCount() = 0;
  virtual std::u16string Cell(int row, int column) = 0;
  // The list's focused (current) row and its selected row; -1 for none.
  virtual int FocusedRow() = 0;
  virtual int SelectedRow() = 0;

  virtual void Press(Key key) = 0;
  // The index in kControlTable of the control that has the keyboard focus, if any has.
  virtual std::optional<std::size_t> Focused() = 0;
  // Gives the control of index the keyboard focus.
  virtual void Focus(std::size_t index) = 0;

  // Lets the hourly timer fire once, as its tick would.
  virtual void TimerTick() = 0;
  // The timer's interval now.
  virtual std::chrono::milliseconds TimerInterval() = 0;

  // A control's place in the window's client area, at 100 % scale.
  virtual Rect Place(std::size_t index) = 0;

  // The hyperlink: the opener its presses use, the pointer moved over it or away from it, a
  // left press on it or, while it holds the pointer, elsewhere; what it shows.
  virtual void SetOpener(std::unique_ptr<LinkOpener> opener) = 0;
  virtual void MovePointer(bool overLink) = 0;
  virtual void PressLink(bool onLink) = 0;
  virtual bool LinkHovered() = 0;
  virtual bool LinkHoldsPointer() = 0;
  virtual Colour LinkColour() = 0;

  // What a screen reader finds, asked as a reader asks on the system.
  virtual std::u16string ReaderName(std::size_t index) = 0;
  virtual std::u16string ReaderDescription(std::size_t index) = 0;
  virtual bool ReaderSeesLink(std::size_t index) = 0;
  // The link's address as a reader is given it.
  virtual std::u16string ReaderLinkTarget() = 0;
  virtual bool ReaderSeesTraversed() = 0;
  virtual bool ReaderSeesFocusable(std::size_t index) = 0;
  // Carries out the link's action as a reader does.
  virtual void ReaderOpenLink() = 0;
};

// The driver of the front end this test program is built for.
std::unique_ptr<WindowDriver> MakeWindowDriver();

}  // namespace quivella::test
