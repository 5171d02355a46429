// The main window on Windows: a top-level window of its own class holding the query box
// (query_box.h), the owner-data result list (result_list.h), the three labels, the hyperlink
// (hyperlink_control.h) and the hourly timer, built from the fixed description
// (app/window_description.h) at the window's DPI. It draws, forwards its events to its controller
// (app/window_controller.h) and does what the shell asks through the window port.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/hyperlink_state.h"
#include "app/window_controller.h"
#include "app/window_description.h"
#include "app/window_port.h"
#include "app/windows/accessibility.h"
#include "app/windows/background.h"
#include "app/windows/query_box.h"
#include "app/windows/scoped_handles.h"
#include "search/result_list_rows.h"

namespace quivella::windows {

class MainWindow final : public WindowPort {
 public:
  explicit MainWindow(std::shared_ptr<WindowController> controller);
  ~MainWindow() override;

  // Creates the window, hidden, centred on the primary screen, with its controls (visible) and
  // the timer counting. Returns false when the window or a control cannot be created.
  bool Create(HINSTANCE instance);

  // The top-level window; null once it has been destroyed.
  HWND Handle() const { return window; }
  // The control of kControlTable's row index (the query box's edit control itself); null for
  // the timer and before creation.
  HWND ControlHandle(std::size_t index) const { return controls.at(index); }
  WindowController& Controller() const { return *controller; }
  HyperlinkState& Link() { return link; }
  const ResultListRows& Rows() const { return rows; }
  // Whether the background picture was decoded (else the ground is button face).
  bool HasPicture() const { return !background.IsEmpty(); }
  const Background& Picture() const { return background; }
  // The DPI the window is drawn at.
  UINT Dpi() const { return dpi; }
  // The timer's interval now, in milliseconds.
  unsigned TimerInterval() const { return timerInterval; }
  // The count as the two tab stops describe themselves to a reader; empty before the first.
  const std::wstring& CountDescription() const { return countDescription; }
  // The count last announced (empty: none yet), whether or not the system has the event that
  // carries it.
  const std::wstring& LastAnnouncement() const { return lastAnnouncement; }

  // Makes the window's destruction post the quit message (while a message loop runs).
  void QuitOnDestroy(bool value) { quitOnDestroy = value; }

  // Shows the window in its normal state, activates it and gives the query box the focus.
  void Show();

  // WindowPort
  std::u16string QueryText() const override;
  void ShowRows(std::shared_ptr<const ResultRows> shown) override;
  void SetCountCaption(std::u16string_view caption) override;
  void RestartTimer(std::chrono::milliseconds interval) override;
  void PostTask(std::function<void()> task) override;
  void DescribeCount(std::u16string_view spoken) override;
  void StartAnnouncementWait(std::chrono::milliseconds wait) override;
  void Announce(std::u16string_view spoken) override;

  // Registers the window classes of the main window and its own controls; idempotent.
  static bool RegisterClasses(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool CreateControls(HINSTANCE instance);
  // Makes the query box and the result list answer screen readers with their names and the
  // count.
  void ServeReaders();
  // Places the controls, sets their fonts and the list's column widths for the window's DPI.
  void Layout();
  void MakeFonts();
  int Scale(int pixels) const;
  LRESULT ColourControl(HDC dc, HWND control);
  void RunPostedTask();
  void ChangeDpi(UINT newDpi, const RECT& suggested);
  void Destroyed();

  std::shared_ptr<WindowController> controller;
  HWND window = nullptr;
  std::array<HWND, kControlTable.size()> controls{};
  QueryBox queryBox;
  HWND focusBeforeDeactivation = nullptr;
  UINT dpi = 96;
  GdiObject<HFONT> interfaceFont;
  GdiObject<HFONT> linkFont;
  GdiObject<HBRUSH> faceBrush;
  Background background;
  HyperlinkState link;
  ResultListRows rows;
  std::shared_ptr<AccessibleAnswers> queryAnswers;
  std::shared_ptr<AccessibleAnswers> listAnswers;
  std::wstring countDescription;
  std::wstring lastAnnouncement;
  unsigned timerInterval = 0;
  bool quitOnDestroy = false;
  std::deque<std::function<void()>> tasks;
};

}  // namespace quivella::windows
