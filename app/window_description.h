// The main window's fixed description, free of any toolkit: its title and outer size, where it
// is placed, the seven controls (places, captions, colours, tab stops), the result list's
// columns, the hyperlink's font and target, and what a screen reader calls the controls. Each
// front end builds its window from this and from nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quivella {

// A colour as red, green and blue, each 0 to 255.
struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kGreen{0, 128, 0};
inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kDarkRed{128, 0, 0};

// The face of buttons and dialogs on the classic light desktop. The window keeps it whatever the
// desktop's theme: the labels' patches, the hyperlink's ground and the window's own ground
// behind the background picture. The fixed text colours above were chosen against it, and a dark
// theme's face would leave them at a fraction of their contrast.
inline constexpr Colour kButtonFace{240, 240, 240};

// A rectangle in pixels: its top-left corner in the window's client area, and its size.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The window itself.
inline constexpr const char* kWindowTitle = "Quivella3.0 ";  // UTF-8; it ends with a blank
inline constexpr int kOuterWidth = 599;                      // frame and caption bar included
inline constexpr int kOuterHeight = 387;

// Returns the window's outer top-left when centred over the whole primary screen (not its work
// area); each quotient is truncated toward zero.
struct Point {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(const Point&, const Point&) = default;
};
constexpr Point CentredPlace(const Rect& screen) {
  return {screen.left + (screen.width - kOuterWidth) / 2,
          screen.top + (screen.height - kOuterHeight) / 2};
}

// The kinds of control the window is built from.
enum class ControlKind { QueryBox, ResultList, Label, Hyperlink, Timer };

// One row of the control table.
struct ControlDescription {
  const char* name;  // UTF-8
  ControlKind kind;
  Rect place;        // empty for the timer, which is never shown
  const char* text;  // caption at start, UTF-8
  // The text's colour. The result list paints kBlue on white; the hyperlink follows its state
  // (LinkTextColour in app/hyperlink_state.h) and this is its colour at rest.
  Colour textColour;
  bool tabStop;
  int interval;                // milliseconds, timer only
  const char* accessibleName;  // what a screen reader calls it, UTF-8; null: its own text
};

// What a screen reader calls the two tab stops; the labels and the link are read by their texts.
inline constexpr const char* kQueryBoxName = "查询题目";
inline constexpr const char* kResultListName = "搜索结果";

// The seven controls, in creation and tab order.
inline constexpr std::array<ControlDescription, 7> kControlTable = {{
    {"编辑框1", ControlKind::QueryBox, {41, 40, 512, 32}, "", kBlack, true, 0, kQueryBoxName},
    {"超级列表框1",
     ControlKind::ResultList,
     {40, 104, 512, 224},
     "",
     kBlue,
     true,
     0,
     kResultListName},
    {"标签1", ControlKind::Label, {48, 80, 72, 16}, "共搜索到：", kBlue, false, 0, nullptr},
    {"标签2", ControlKind::Label, {121, 80, 72, 16}, "", kBlue, false, 0, nullptr},
    {"标签3",
     ControlKind::Label,
     {328, 332, 261, 20},
     "2015.4.18 (By:reedwarbler 000-0000)",
     kGreen,
     false,
     0,
     nullptr},
    {"超级链接框1",
     ControlKind::Hyperlink,
     {0, 330, 192, 24},
     "搜不到答案？欢迎来扩充答题！",
     kGreen,
     false,
     0,
     nullptr},
    {"时钟1", ControlKind::Timer, {}, "", kBlack, false, 3'600'000, nullptr},
}};

// The index in kControlTable of each control.
inline constexpr std::size_t kQueryBox = 0;           // 编辑框1
inline constexpr std::size_t kResultList = 1;         // 超级列表框1
inline constexpr std::size_t kCountCaptionLabel = 2;  // 标签1, the count's caption
inline constexpr std::size_t kCountLabel = 3;         // 标签2, the count
inline constexpr std::size_t kCreditLabel = 4;        // 标签3
inline constexpr std::size_t kHyperlink = 5;          // 超级链接框1
inline constexpr std::size_t kTimer = 6;              // 时钟1
static_assert(kControlTable[kQueryBox].kind == ControlKind::QueryBox &&
              kControlTable[kResultList].kind == ControlKind::ResultList &&
              kControlTable[kCountCaptionLabel].kind == ControlKind::Label &&
              kControlTable[kCountLabel].kind == ControlKind::Label &&
              kControlTable[kCreditLabel].kind == ControlKind::Label &&
              kControlTable[kHyperlink].kind == ControlKind::Hyperlink &&
              kControlTable[kTimer].kind == ControlKind::Timer);

// The title of the fatal-error box, and the name a screen reader gives the hyperlink's action.
inline constexpr const char* kErrorBoxTitle = "错误";
inline constexpr const char* kLinkActionName = "跳转";

// The result list's columns: caption (UTF-16) and width in pixels, all left-aligned.
struct ColumnDescription {
  const char16_t* caption;
  int width;
};
inline constexpr std::array<ColumnDescription, 3> kResultColumns = {{
    {u"计", 30},     // the match number
    {u"题目", 350},  // the question
    {u"答案", 200},  // the answer
}};

// The hyperlink's target and its font: 13 pixels high, normal weight, not italic, underlined, no
// strike-out, in the desktop's default face. The other controls use the default interface font.
inline constexpr const char* kForumLink = "http://tieba.baidu.com/p/3709030136";
inline constexpr int kLinkFontPixelHeight = 13;
inline constexpr int kLinkFontWeight = 400;

}  // namespace quivella
