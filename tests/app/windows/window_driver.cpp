// The shared window behaviours' driver over the Win32 window, under wine: input goes in as the
// system's own messages through the front end's message handling, state is read back through
// the controls' own messages, and a reader's questions go through AccessibleObjectFromWindow.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <string>
#include <utility>

#include "app/event_wiring.h"
#include "app/program.h"
#include "app/windows/front_end.h"
#include "app/windows/main_window.h"
#include "tests/app/window_driver.h"

namespace quivella::test {
namespace {

// Drives the Win32 main window for the shared behaviour tests by sending or posting system
// messages to the controls that the MainWindow hands out by kControlTable index, then pumping so
// the front end handles everything the input caused before anything is read back. State comes back
// through the controls' own messages, the MainWindow's accessors and, for reader questions, a
// ReaderObject built afresh for each question. Open must come first, because until then window is
// null and every call except IsGone and Close dereferences it. Close stops the front end and drops
// the pointer, so IsGone reports true after it; WindowText copies wide characters into char16_t
// unit by unit.
std::u16string WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return std::u16string(text.begin(), text.end());
}

// A control's object as a screen reader asks for it, released when the owner goes.
class ReaderObject {
 public:
  // Asks for the control's client object. When the call fails, object is kept null, and every
  // query below then yields empty text, 0 or no action.
  explicit ReaderObject(HWND control) {
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                            __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&object)))) {
      object = nullptr;
    }
  }
  // Copying is deleted so that exactly one owner releases the interface in the destructor.
  ReaderObject(const ReaderObject&) = delete;
  ReaderObject& operator=(const ReaderObject&) = delete;
  ~ReaderObject() {
    if (object != nullptr) {
      object->Release();
    }
  }

  // One of the object's texts about itself: get_accName, get_accValue and the like.
  std::u16string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, BSTR*)) const {
    // text stays null when there is no object or the property gives nothing, so the copy falls
    // back to an empty string; SysFreeString accepts null.
    BSTR text = nullptr;
    if (object != nullptr) {
      (object->*property)(Self(), &text);
    }
    std::wstring copy(text != nullptr ? text : L"");
    ::SysFreeString(text);
    return std::u16string(copy.begin(), copy.end());
  }
  LONG Role() const { return Number(&IAccessible::get_accRole); }
  LONG State() const { return Number(&IAccessible::get_accState); }
  void DoDefaultAction() const {
    if (object != nullptr) {
      object->accDoDefaultAction(Self());
    }
  }

 private:
  // A VT_I4 variant holding CHILDID_SELF asks about the control itself rather than one of its
  // child elements.
  static VARIANT Self() {
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
  }
  LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*property)(VARIANT, VARIANT*)) const {
    VARIANT value;
    ::VariantInit(&value);
    // A missing object, a failed call or a non-integer variant all give 0. A role of 0 is not
    // ROLE_SYSTEM_LINK and a state of 0 has no flags, so the reader checks then report false.
    if (object == nullptr || FAILED((object->*property)(Self(), &value)) || value.vt != VT_I4) {
      return 0;
    }
    return value.lVal;
  }

  IAccessible* object = nullptr;
};

class WindowsDriver final : public WindowDriver {
 public:
  // Pump after loading handles the messages that window creation queued, so focus and layout are
  // settled before the test reads them.
  void Open() override {
    frontEnd.Start();
    LoadMainWindow(frontEnd, ProgramWiring());
    window = frontEnd.Window();
    Pump();
  }
  void Close() override {
    frontEnd.Stop();
    window = nullptr;
  }
  // Escape destroys the window while the pointer stays set, so a null Handle is what shows that it
  // has been destroyed.
  bool IsGone() override { return window == nullptr || window->Handle() == nullptr; }

  void Type(std::u16string_view text) override {
    for (const char16_t c : text) {
      ::SendMessageW(Control(kQueryBox), WM_CHAR, c, 1);
    }
    Pump();
  }
  // Selecting from 0 to -1 selects all the text, so the single backspace deletes all of it as one
  // edit.
  void ClearQuery() override {
    ::SendMessageW(Control(kQueryBox), EM_SETSEL, 0, -1);
    ::SendMessageW(Control(kQueryBox), WM_CHAR, L'\b', 1);
    Pump();
  }
  std::u16string QueryText() override { return window->QueryText(); }
  std::u16string CountCaption() override { return WindowText(Control(kCountLabel)); }
  int RowCount() override {
    return static_cast<int>(::SendMessageW(Control(kResultList), LVM_GETITEMCOUNT, 0, 0));
  }
  std::u16string Cell(int row, int column) override {
    // LVM_GETITEMTEXTW returns the count of characters it copied, and that count cuts the
    // 4096-character buffer down to the cell's text.
    std::wstring buffer(4096, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto length = ::SendMessageW(Control(kResultList), LVM_GETITEMTEXTW,
                                       static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return std::u16string(buffer.begin(), buffer.begin() + length);
  }
  int FocusedRow() override { return NextRow(LVNI_FOCUSED); }
  int SelectedRow() override { return NextRow(LVNI_SELECTED); }

  void Press(Key key) override {
    // Tab and ShiftTab both send VK_TAB; only the thread's Shift state tells them apart.
    const WPARAM code = key == Key::Escape ? VK_ESCAPE : key == Key::Down ? VK_DOWN : VK_TAB;
    // Shift held as the dialog navigation reads it, from the thread's key state.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    const BYTE shift = keys[VK_SHIFT];
    if (key == Key::ShiftTab) {
      keys[VK_SHIFT] = 0x80;
      ::SetKeyboardState(keys);
    }
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, code, 0);
    Pump();
    // The saved Shift byte is restored after the pump so that later presses are not read as
    // shifted.
    keys[VK_SHIFT] = shift;
    ::SetKeyboardState(keys);
  }
  // Returns the first index whose handle equals the focus. The null check keeps a control with no
  // handle from matching when nothing has the focus.
  std::optional<std::size_t> Focused() override {
    HWND focus = ::GetFocus();
    for (std::size_t index = 0; index < kControlTable.size(); ++index) {
      if (focus != nullptr && focus == Control(index)) {
        return index;
      }
    }
    return std::nullopt;
  }
  void Focus(std::size_t index) override {
    ::SetFocus(Control(index));
    Pump();
  }

  // WM_TIMER with id 1 is sent straight to the window, so the tick runs now instead of after the
  // real interval.
  void TimerTick() override {
    ::SendMessageW(window->Handle(), WM_TIMER, 1, 0);
    Pump();
  }

  std::chrono::milliseconds TimerInterval() override {
    return std::chrono::milliseconds(window->TimerInterval());
  }

  // Mapping two points turns the screen rectangle into client coordinates. MulDiv then undoes the
  // scale: for example, 150 pixels at 144 DPI gives 150*96/144 = 100.
  Rect Place(std::size_t index) override {
    HWND placed = index == kQueryBox ? ::GetParent(Control(index)) : Control(index);
    RECT place;
    ::GetWindowRect(placed, &place);
    ::MapWindowPoints(HWND_DESKTOP, window->Handle(), reinterpret_cast<POINT*>(&place), 2);
    const auto unscaled = [this](LONG pixels) {
      return ::MulDiv(pixels, 96, static_cast<int>(window->Dpi()));
    };
    return {unscaled(place.left), unscaled(place.top), unscaled(place.right - place.left),
            unscaled(place.bottom - place.top)};
  }

  void SetOpener(std::unique_ptr<LinkOpener> opener) override {
    window->Link().SetOpener(std::move(opener));
  }
  // The coordinates are in the link's client space: (10,10) lies on it and the negative x lies to
  // its left.
  void MovePointer(bool overLink) override {
    ::SendMessageW(Control(kHyperlink), WM_MOUSEMOVE, 0,
                   overLink ? MAKELPARAM(10, 10) : MAKELPARAM(-5, 10));
  }
  void PressLink(bool onLink) override {
    ::SendMessageW(Control(kHyperlink), WM_LBUTTONDOWN, MK_LBUTTON,
                   onLink ? MAKELPARAM(10, 10) : MAKELPARAM(-40, 10));
  }
  bool LinkHovered() override { return window->Link().IsHovered(); }
  // Holding the pointer means having the mouse capture.
  bool LinkHoldsPointer() override { return ::GetCapture() == Control(kHyperlink); }
  Colour LinkColour() override { return window->Link().TextColour(); }

  std::u16string ReaderName(std::size_t index) override {
    return ReaderObject(Control(index)).Text(&IAccessible::get_accName);
  }
  std::u16string ReaderDescription(std::size_t index) override {
    return ReaderObject(Control(index)).Text(&IAccessible::get_accDescription);
  }
  bool ReaderSeesLink(std::size_t index) override {
    return ReaderObject(Control(index)).Role() == ROLE_SYSTEM_LINK;
  }
  std::u16string ReaderLinkTarget() override {
    return ReaderObject(Control(kHyperlink)).Text(&IAccessible::get_accValue);
  }
  bool ReaderSeesTraversed() override {
    return (ReaderObject(Control(kHyperlink)).State() & STATE_SYSTEM_TRAVERSED) != 0;
  }
  bool ReaderSeesFocusable(std::size_t index) override {
    return (ReaderObject(Control(index)).State() & STATE_SYSTEM_FOCUSABLE) != 0;
  }
  void ReaderOpenLink() override { ReaderObject(Control(kHyperlink)).DoDefaultAction(); }

 private:
  HWND Control(std::size_t index) const { return window->ControlHandle(index); }
  // Searching from -1 starts before the first row and returns the first row carrying the flag, or
  // -1 when no row has it, which matches the interface's "none".
  int NextRow(UINT flag) const {
    return static_cast<int>(
        ::SendMessageW(Control(kResultList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flag));
  }
  // Handles the messages waiting now, as the message loop does.
  void Pump() const {
    // The 10,000 cap ends the loop even if handling keeps queuing new messages; after Close the
    // handle passed is null.
    HWND handle = window != nullptr ? window->Handle() : nullptr;
    for (int i = 0; i < 10'000 && windows::HandleOneMessage(handle, false); ++i) {
    }
  }

  windows::WindowsFrontEnd frontEnd;
  windows::MainWindow* window = nullptr;
};

}  // namespace

// Each call builds a fresh driver with its own front end; the fixture makes one per test.
std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<WindowsDriver>(); }

}  // namespace quivella::test
