// The main window on Windows: a top-level window of its own class holding the query box, the
// owner-data result list, the three labels, the hyperlink and the hourly timer, built from the
// fixed description (app/window_description.h) at the window's DPI. It forwards the three events
// to the shell (app/shell_window.h) and does what the shell asks.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/hyperlink_rules.h"
#include "app/shell_window.h"
#include "app/window_description.h"
#include "app/windows/accessibility.h"
#include "app/windows/background.h"
#include "search/result_list_rows.h"

namespace quivella::windows {

class MainWindow final : public ShellWindow {
 public:
  explicit MainWindow(const EventWiring& events);
  ~MainWindow() override;

  // Creates the window, hidden, centred on the primary screen, with its controls (visible) and
  // the timer counting. Returns false when the window or a control cannot be created.
  bool Create(HINSTANCE instance);

  // The top-level window; null once it has been destroyed.
  HWND Handle() const { return window; }
  // The control of kControlTable's row index (the query box's edit control itself); null for
  // the timer and before creation.
  HWND ControlHandle(std::size_t index) const { return controls.at(index); }
  HyperlinkState& Link() { return link; }
  const ResultListRows& Rows() const { return rows; }
  // Whether the background picture was decoded (else the ground is button face).
  bool HasPicture() const { return !background.IsEmpty(); }
  const Background& Picture() const { return background; }
  // The DPI the window is drawn at.
  UINT Dpi() const { return dpi; }
  // The timer's interval now, in milliseconds.
  unsigned TimerInterval() const { return timerInterval; }
  // What a screen reader hears of the count: the two labels' captions, as the query box and the
  // list describe themselves; empty before the first search.
  const std::wstring& CountSpoken() const { return countSpoken; }
  // Whether an announcement of the count waits for the typing to rest.
  bool AnnouncementPending() const { return announcementPending; }
  // The count last announced (empty: none yet), whether or not the system has the event that
  // carries it.
  const std::wstring& LastAnnouncement() const { return lastAnnouncement; }

  // Makes the window's destruction post the quit message (while a message loop runs).
  void QuitOnDestroy(bool value) { quitOnDestroy = value; }

  // Shows the window in its normal state, activates it and gives the query box the focus.
  void Show();

  std::u16string QueryText() const override;
  void ShowRows(std::shared_ptr<const ResultRows> shown) override;
  void SetCountCaption(std::u16string_view caption) override;
  void RestartTimer(std::chrono::milliseconds interval) override;
  void PostTask(std::function<void()> task) override;

  // Registers the window classes of the main window and its own controls; idempotent.
  static bool RegisterClasses(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool CreateWindowAndControls(HINSTANCE instance);
  bool CreateControls(HINSTANCE instance);
  // Makes the query box and the result list answer screen readers with their names and the
  // count.
  void ServeReaders();
  // Places the controls, sets their fonts and the list's column widths for the window's DPI.
  void Layout();
  void MakeFonts();
  void FreeFonts();
  int Scale(int pixels) const;
  LRESULT AnswerDisplayInfo(LPARAM lParam);
  // Gives the list's first row the focus (not the selection) when the list takes the keyboard
  // focus with no focused row.
  void FocusARow();
  // Announces the count once the typing has rested.
  void AnnounceCount();
  LRESULT ColourControl(HDC dc, HWND control);
  void PaintBackground(HDC dc);
  void RunPostedTask();

  HWND window = nullptr;
  std::array<HWND, kControlTable.size()> controls{};
  HWND queryFrame = nullptr;  // the white, sunken box the query box's edit control lies in
  HWND focusBeforeDeactivation = nullptr;
  UINT dpi = 96;
  HFONT interfaceFont = nullptr;
  HFONT linkFont = nullptr;
  HBRUSH faceBrush = nullptr;
  HBRUSH whiteBrush = nullptr;
  Background background;
  HyperlinkState link;
  ResultListRows rows;
  std::shared_ptr<AccessibleAnswers> queryAnswers;
  std::shared_ptr<AccessibleAnswers> listAnswers;
  std::wstring countSpoken;
  std::wstring lastAnnouncement;
  bool announcementPending = false;
  unsigned timerInterval = 0;
  bool quitOnDestroy = false;
  std::deque<std::function<void()>> tasks;
};

}  // namespace quivella::windows
