// What only the Win32 window has, in process under wine on a virtual display (the behaviours both
// windows share are window_behaviour_test.cpp's, through window_driver.cpp): the window's styles,
// icon, centring and list settings as built, the link's hover ended by a capture taken away, the
// list view's display text in its own buffer, display scales with the picture, the count's
// announcement, the painted patches, the fatal path in a child process, and (e2e.windows.Smoke,
// through windows_smoke.sh) the real quivella.exe. The same program runs as Windows 7 and 8.1 too
// (QUIVELLA_TEST_WINDOWS_RELEASE), with the look-ups of newer functions limited to what those
// releases have.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/event_wiring.h"
#include "app/fatal_error.h"
#include "app/program.h"
#include "app/query_handler.h"
#include "app/window_description.h"
#include "app/windows/front_end.h"
#include "app/windows/main_window.h"
#include "app/windows/system_functions.h"
#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "platform/cp936.h"
#include "resource_ids.h"
#include "search/query_search.h"
#include "search/regex_object.h"
#include "search/result_list_rows.h"
#include "tests/app/scratch_program.h"
#include "tests/banks/clock_page.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch.h"

namespace quivella::test {
namespace {

using namespace std::chrono_literals;
using testing::FileBytes;
using testing::SameBytes;

// The query box's edits.
int Edits = 0;

void CountedQuery() {
  ++Edits;
  OnQueryChanged();
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring FromUtf8(const char* text) {
  std::wstring wide(std::strlen(text) + 1, L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(std::strlen(text)), wide.data(),
                            static_cast<int>(wide.size()))));
  return wide;
}

// A control's rectangle in its main window's client area.
RECT PlaceInClient(HWND control, HWND window) {
  RECT place;
  ::GetWindowRect(control, &place);
  ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Handles the messages waiting now.
void Pump(HWND window) {
  for (int i = 0; i < 10'000 && windows::HandleOneMessage(window, false); ++i) {
  }
}

class WindowsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program.emplace();
    Edits = 0;
  }

  // Opens the window as the program does, with the bank of Beijing time hour:minute.
  void Open(int hour, int minute) {
    program->SetBeijingTime(hour, minute);
    Edits = 0;
    frontEnd.Start();
    LoadMainWindow(frontEnd, EventWiring{&ExtractBanks, &CountedQuery, &OnTimerTick});
    window = frontEnd.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Handle(), nullptr);
    Pump(window->Handle());
  }

  void TearDown() override {
    frontEnd.Stop();
    window = nullptr;
    program.reset();
  }

  HWND Control(std::size_t index) const { return window->ControlHandle(index); }

  // Types text into the query box as the keyboard does, one character at a time.
  void Type(std::wstring_view text) {
    for (wchar_t c : text) {
      ::SendMessageW(Control(kQueryBox), WM_CHAR, c, 1);
    }
    Pump(window->Handle());
  }

  // The rows the list view shows, cell by cell, through its own messages.
  std::vector<std::vector<std::wstring>> ListedRows() const {
    HWND list = Control(kResultList);
    const auto count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < count; ++row) {
      std::vector<std::wstring> cells;
      for (int column = 0; column < ResultListRows::kColumnCount; ++column) {
        std::vector<wchar_t> buffer(4096);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const auto length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                           reinterpret_cast<LPARAM>(&item));
        cells.emplace_back(buffer.data(), static_cast<std::size_t>(length));
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

  // The rows a search of the bank gives for query, as a view shows them.
  static std::vector<std::vector<std::wstring>> SearchedRows(std::string_view bank,
                                                             std::u16string_view query) {
    RegexObject matcher;
    ResultListRows list;
    RunQuerySearch(matcher, Text(bank), FromUtf16WithQuestionMarks(query), list);
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < list.RowCount(); ++row) {
      std::vector<std::wstring> cells;
      for (int column = 0; column < ResultListRows::kColumnCount; ++column) {
        cells.push_back(Wide(list.CellShown(row, column)));
      }
      rows.push_back(std::move(cells));
    }
    return rows;
  }

  static windows::WindowsFrontEnd frontEnd;
  std::optional<ScratchProgram> program;
  windows::MainWindow* window = nullptr;
};

windows::WindowsFrontEnd WindowsWindowTest::frontEnd;

TEST_F(WindowsWindowTest, OpensCentredWithItsControlsAndTheFocusInTheQueryBox) {
  Open(12, 0);
  HWND main = window->Handle();
  EXPECT_EQ(WindowText(main), FromUtf8(kWindowTitle));
  const LONG_PTR style = ::GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) != 0);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(::GetWindow(main, GW_OWNER), nullptr);
  // The program's own icon.
  HICON own = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUIVELLA_ICON));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(::GetClassLongPtrW(main, GCLP_HICON)), own);
  EXPECT_TRUE(::IsWindowVisible(main));

  const UINT dpi = window->Dpi();
  std::printf("window DPI: %u\n", dpi);
  const auto scale = [dpi](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); };
  RECT outer;
  ::GetWindowRect(main, &outer);
  EXPECT_EQ(outer.right - outer.left, scale(kOuterWidth));
  EXPECT_EQ(outer.bottom - outer.top, scale(kOuterHeight));
  if (dpi == 96) {
    const Point centred =
        CentredPlace({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
    EXPECT_EQ(outer.left, centred.x);
    EXPECT_EQ(outer.top, centred.y);
  }

  // Every visible control at its place; the query box's place is that of its sunken frame.
  for (std::size_t index = 0; index < kControlTable.size(); ++index) {
    const ControlDescription& control = kControlTable[index];
    SCOPED_TRACE(control.name);
    HWND hwnd = Control(index);
    if (control.kind == ControlKind::Timer) {
      EXPECT_EQ(hwnd, nullptr);  // counting; the selection at start has set it for the hour
      continue;
    }
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(
        WindowText(hwnd),
        FromUtf8(control.kind == ControlKind::ResultList ? control.accessibleName : control.text));
    EXPECT_EQ((::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0, control.tabStop);
  }
  // The edit control's line lies in the middle of the box's height.
  RECT frame;
  ::GetClientRect(::GetParent(Control(kQueryBox)), &frame);
  const RECT line = PlaceInClient(Control(kQueryBox), ::GetParent(Control(kQueryBox)));
  EXPECT_LE(std::abs((line.top - frame.top) - (frame.bottom - line.bottom)), 1);

  HWND list = Control(kResultList);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  ASSERT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0),
            static_cast<LRESULT>(kResultColumns.size()));
  for (std::size_t column = 0; column < kResultColumns.size(); ++column) {
    wchar_t caption[16]{};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH;
    info.pszText = caption;
    info.cchTextMax = 16;
    ::SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(caption), Wide(kResultColumns[column].caption));
    EXPECT_EQ(info.cx, scale(kResultColumns[column].width));
  }
  EXPECT_EQ(::SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(::SendMessageW(list, LVM_GETBKCOLOR, 0, 0), RGB(255, 255, 255));
  const auto listStyle = ::GetWindowLongPtrW(list, GWL_STYLE);
  EXPECT_NE(listStyle & LVS_OWNERDATA, 0);
  EXPECT_NE(listStyle & LVS_SINGLESEL, 0);
  EXPECT_EQ(
      listStyle & (LVS_SHOWSELALWAYS | LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_EDITLABELS), 0);

  EXPECT_EQ(WindowText(Control(kCountLabel)), L"");
  EXPECT_EQ(::GetFocus(), Control(kQueryBox));
  EXPECT_EQ(Edits, 0);  // nothing has been searched
}

// The link ends its hover when another window takes the pointer from it (a browser window coming
// up over it, say), as when the pointer leaves.
TEST_F(WindowsWindowTest, ACaptureTakenAwayEndsTheLinksHover) {
  Open(12, 0);
  HWND link = Control(kHyperlink);
  ::SendMessageW(link, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  ASSERT_TRUE(window->Link().IsHovered());
  ASSERT_EQ(::GetCapture(), link);
  ::ReleaseCapture();
  EXPECT_FALSE(window->Link().IsHovered());
  EXPECT_EQ(::SendMessageW(link, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

// Each cell's text is copied into the buffer the list view hands over, so an earlier cell's text
// stays as it was given while the next is asked for (a tooltip and the list ask in turn).
TEST_F(WindowsWindowTest, DisplayTextGoesIntoTheListsOwnBuffer) {
  Open(13, 0);
  HWND main = window->Handle();
  HWND list = Control(kResultList);
  Type(L"皇帝");
  ASSERT_GT(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  const auto request = [&](int row, int column, std::vector<wchar_t>& buffer) {
    NMLVDISPINFOW info{};
    info.hdr.hwndFrom = list;
    info.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(list));
    info.hdr.code = LVN_GETDISPINFOW;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = static_cast<int>(buffer.size());
    ::SendMessageW(main, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    return info.item.pszText;
  };
  const auto rows = ListedRows();
  std::vector<wchar_t> first(260, L'#');
  std::vector<wchar_t> second(260, L'#');
  const wchar_t* firstText = request(0, 1, first);
  request(1, 2, second);
  EXPECT_EQ(firstText, first.data());
  EXPECT_EQ(std::wstring(first.data()), rows[0][1]);
  EXPECT_EQ(std::wstring(second.data()), rows[1][2]);
  // A buffer too small for the cell gets as much as fits, ended.
  std::vector<wchar_t> small(4, L'#');
  request(0, 1, small);
  EXPECT_EQ(std::wstring(small.data()), rows[0][1].substr(0, 3));
}

// The picture at 96 DPI from the program's resource, scaled smoothly to width x height by the
// imaging component: 32-bit blue-green-red rows, empty on failure.
std::vector<BYTE> ScaledPicture(UINT width, UINT height) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(QUIVELLA_BACKGROUND), MAKEINTRESOURCEW(10));
  const auto* bytes = static_cast<BYTE*>(::LockResource(::LoadResource(self, found)));
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICBitmapSource* converted = nullptr;
  IWICBitmapScaler* scaler = nullptr;
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  const bool made =
      SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(
          stream->InitializeFromMemory(const_cast<BYTE*>(bytes), ::SizeofResource(self, found))) &&
      SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                 &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &converted)) &&
      SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
      SUCCEEDED(scaler->Initialize(converted, width, height, WICBitmapInterpolationModeFant)) &&
      SUCCEEDED(
          scaler->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()));
  for (IUnknown* object :
       std::initializer_list<IUnknown*>{scaler, converted, frame, decoder, stream, factory}) {
    if (object != nullptr) {
      object->Release();
    }
  }
  return made ? pixels : std::vector<BYTE>{};
}

// A move to a screen of 150 % or 200 % scales every place, the fonts and the columns, and draws
// the picture at that scale: the window shows the scene it shows at 100 %, enlarged, with no join
// of two copies of the picture inside it.
TEST_F(WindowsWindowTest, DisplayScalesEnlargeTheWholeWindowPictureIncluded) {
  for (const UINT after : {144u, 192u}) {
    SCOPED_TRACE(after);
    Open(12, 0);
    HWND main = window->Handle();
    ASSERT_EQ(window->Dpi(), 96u);
    const auto scale = [after](int pixels) {
      return ::MulDiv(pixels, static_cast<int>(after), 96);
    };
    // The suggested place keeps the whole window on the virtual screen.
    RECT suggested{0, 0, scale(kOuterWidth), scale(kOuterHeight)};
    ::SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(after, after),
                   reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window->Dpi(), after);
    for (const std::size_t index : {kResultList, kCountLabel, kHyperlink}) {
      SCOPED_TRACE(kControlTable[index].name);
      const Rect& place = kControlTable[index].place;
      const RECT now = PlaceInClient(Control(index), main);
      EXPECT_EQ(now.left, scale(place.left));
      EXPECT_EQ(now.top, scale(place.top));
      EXPECT_EQ(now.right - now.left, scale(place.width));
      EXPECT_EQ(now.bottom - now.top, scale(place.height));
    }
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Control(kHyperlink), WM_GETFONT, 0, 0)),
                 sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -scale(kLinkFontPixelHeight));
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_EQ(font.lfWeight, kLinkFontWeight);
    EXPECT_EQ(::SendMessageW(Control(kResultList), LVM_GETCOLUMNWIDTH, 1, 0),
              scale(kResultColumns[1].width));

    const windows::Background& picture = window->Picture();
    ASSERT_TRUE(window->HasPicture());
    EXPECT_EQ(picture.Dpi(), after);
    const int width = scale(picture.Width());
    const int height = scale(picture.Height());
    ASSERT_EQ(picture.ScaledWidth(), width);
    ASSERT_EQ(picture.ScaledHeight(), height);
    RECT client;
    ::GetClientRect(main, &client);
    EXPECT_LT(client.right, width);  // no second copy inside the window
    EXPECT_LT(client.bottom, height);

    const std::vector<BYTE> expected =
        ScaledPicture(static_cast<UINT>(width), static_cast<UINT>(height));
    ASSERT_FALSE(expected.empty());
    ::RedrawWindow(main, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC dc = ::GetDC(main);
    // Points that no control covers, at 100 %: the top-left corner, beside the query box, left
    // of the list, between the count and the credit line, and near the window's right edge.
    const POINT free[] = {{2, 2}, {20, 20}, {570, 50}, {15, 200}, {300, 90}, {580, 300}};
    for (const POINT at : free) {
      const int x = scale(at.x);
      const int y = scale(at.y);
      ASSERT_LT(x, client.right);
      ASSERT_LT(y, client.bottom);
      const COLORREF shown = ::GetPixel(dc, x, y);
      const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)) *
                                 4;
      const int blue = expected[offset];
      const int green = expected[offset + 1];
      const int red = expected[offset + 2];
      EXPECT_LE(std::abs(GetRValue(shown) - red), 2) << x << "," << y;
      EXPECT_LE(std::abs(GetGValue(shown) - green), 2) << x << "," << y;
      EXPECT_LE(std::abs(GetBValue(shown) - blue), 2) << x << "," << y;
    }
    ::ReleaseDC(main, dc);
    frontEnd.Stop();
  }
}

// Handles messages, waiting for them, until done() holds or the time is up; returns done().
bool PumpUntil(HWND window, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    Pump(window);
  }
  return done();
}

// The count is announced once, when the typing has rested, through UI Automation's notification
// where the system has it; the tab stops' description carries it meanwhile.
TEST_F(WindowsWindowTest, TheCountIsAnnouncedOnceTypingRests) {
  Open(13, 0);
  Type(L"皇");
  Type(L"帝");
  const std::wstring count = FromUtf8(kControlTable[kCountCaptionLabel].text) + L"11 条";
  EXPECT_EQ(window->CountDescription(), count);
  EXPECT_TRUE(window->Controller().AnnouncementPending());
  EXPECT_EQ(window->LastAnnouncement(), L"");
  EXPECT_TRUE(PumpUntil(
      window->Handle(), [&] { return !window->Controller().AnnouncementPending(); }, 10s));
  EXPECT_EQ(window->LastAnnouncement(), count);
}

// The labels and the link are opaque button-face patches over the picture, which is tiled from
// the client area's top-left corner.
TEST_F(WindowsWindowTest, PaintsThePictureAndButtonFacePatches) {
  Open(12, 0);
  HWND main = window->Handle();
  ASSERT_TRUE(window->HasPicture());
  ::RedrawWindow(main, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC dc = ::GetDC(main);
  const COLORREF face = RGB(kButtonFace.red, kButtonFace.green, kButtonFace.blue);
  const auto pixelOf = [&](std::size_t index, int dx, int dy) {
    const RECT place = PlaceInClient(Control(index), main);
    return ::GetPixel(dc, place.right - dx, place.bottom - dy);
  };
  EXPECT_EQ(pixelOf(kCountLabel, 3, 3), face);   // an empty label
  EXPECT_EQ(pixelOf(kCreditLabel, 2, 2), face);  // past its caption's end
  EXPECT_EQ(pixelOf(kHyperlink, 2, 2), face);
  // The picture where no control is: not a flat button face.
  int faces = 0;
  for (int x = 1; x < 40; x += 3) {
    faces += ::GetPixel(dc, x, 5) == face ? 1 : 0;
  }
  EXPECT_LT(faces, 10);
  ::ReleaseDC(main, dc);
}

// A memory request that cannot be met ends the program with exit code -1, without the exit
// cleanup; the child process runs the whole program with a created handler that asks too much.
constexpr const wchar_t* kFatalChildFlag = L"--fatal-child";
void* volatile Swallowed = nullptr;

void AskTooMuch() { Swallowed = ::operator new(static_cast<std::size_t>(PTRDIFF_MAX) - 4096); }

void WriteBoxToStandardError(const Text& message) {
  std::fprintf(stderr, "error box: %zu bytes\n", message.size());
}

int RunFatalChild() {
  SetFatalErrorBox(&WriteBoxToStandardError);
  windows::WindowsFrontEnd frontEnd;
  StartProgramWith(frontEnd, EventWiring{&AskTooMuch, nullptr, nullptr});
  return 0;  // never reached
}

// A program started as a child process. One still running when the test is done (it failed
// before the child ended) is ended, so that no window is left behind on the display.
class ChildProcess {
 public:
  explicit ChildProcess(const std::filesystem::path& program, std::wstring arguments = {}) {
    std::wstring command = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty()) {
      command += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
      ::CloseHandle(process.hThread);
    } else {
      process.hProcess = nullptr;
    }
  }
  ~ChildProcess() {
    if (process.hProcess != nullptr) {
      if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process.hProcess, 1);
      }
      ::CloseHandle(process.hProcess);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process.hProcess != nullptr; }

  // Waits for the child to end and returns its exit code; nothing if it is still running after
  // `timeout`.
  std::optional<DWORD> ExitCode(std::chrono::milliseconds timeout) const {
    if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process{};
};

std::filesystem::path ThisProgram() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(std::wstring(self, length));
}

TEST(WindowsFatalTest, FailedAllocationEndsWithMinusOne) {
  const ChildProcess child(ThisProgram(), kFatalChildFlag);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ExitCode(60s), std::optional<DWORD>(0xFFFFFFFFu));
}

// The real program, started from here: windows_smoke.sh runs this test with no network (the
// time page's fetch fails at once). Its window shows, both bank files are written byte for byte,
// and Esc ends it with exit code 0.
TEST(WindowsSmokeTest, DISABLED_ProgramShowsItsWindowWritesTheBanksAndEndsOnEsc) {
  testing::ScratchDirectory scratch;
  testing::ScopedEnvironment tmp("TMP", testing::NarrowOf(scratch.Path()));
  testing::ScopedEnvironment temp("TEMP", testing::NarrowOf(scratch.Path()));
  // QUIVELLA_TEST_PROGRAM names a copy of the program beside it, which wine runs as another
  // Windows release.
  std::filesystem::path program = ThisProgram().parent_path() / QUIVELLA_EXE_FROM_TEST;
  if (const char* copy = std::getenv("QUIVELLA_TEST_PROGRAM"); copy != nullptr && *copy != 0) {
    program.replace_filename(copy);
  }
  const auto started = std::chrono::steady_clock::now();
  const ChildProcess child(program);
  ASSERT_TRUE(child.Started()) << program.string();
  const std::wstring title = FromUtf8(kWindowTitle);
  HWND found = nullptr;
  for (int i = 0; i < 300 && found == nullptr; ++i) {
    found = ::FindWindowW(L"QuivellaMainWindow", title.c_str());
    if (found == nullptr || !::IsWindowVisible(found)) {
      found = nullptr;
      std::this_thread::sleep_for(100ms);
    }
  }
  ASSERT_NE(found, nullptr) << "no window titled \"Quivella3.0 \"";
  std::printf("window shown after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
  EXPECT_TRUE(SameBytes(FileBytes(scratch.Path() / std::string(kSjqyFileName)), kSjqyBank));
  EXPECT_TRUE(SameBytes(FileBytes(scratch.Path() / std::string(kKjxsFileName)), kKjxsBank));

  ::PostMessageW(found, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(child.ExitCode(30s), std::optional<DWORD>(0u));
  EXPECT_FALSE(::IsWindow(found));
}

}  // namespace
}  // namespace quivella::test

int main(int argc, char** argv) {
  // Run as an older Windows: the look-ups of newer functions find only what it has.
  if (const char* release = std::getenv("QUIVELLA_TEST_WINDOWS_RELEASE"); release != nullptr) {
    // What the system says it is (wine's setting for this copy of the program).
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (const auto get = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
        get != nullptr && get(&version) == 0) {
      std::printf("running as Windows %lu.%lu, build %lu; functions of Windows %s\n",
                  version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber, release);
    }
    if (std::strcmp(release, "7") == 0) {
      quivella::windows::LimitSystemFunctionsTo(quivella::windows::WindowsRelease::Windows7);
    } else if (std::strcmp(release, "8.1") == 0) {
      quivella::windows::LimitSystemFunctionsTo(quivella::windows::WindowsRelease::Windows81);
    }
  }
  if (argc == 2 && std::strcmp(argv[1], "--fatal-child") == 0) {
    return quivella::test::RunFatalChild();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
