// The window's colours, the desktop's button face and the result list's column widths: what the
// control table, the result list's view and the hyperlink all paint with, in a header of its own
// so that none of them includes another's.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <array>

namespace quivella {

inline constexpr QRgb kBlack = 0xff000000;
inline constexpr QRgb kWhite = 0xffffffff;
inline constexpr QRgb kBlue = 0xff0000ff;
inline constexpr QRgb kGreen = 0xff008000;
inline constexpr QRgb kRed = 0xffff0000;
inline constexpr QRgb kDarkRed = 0xff800000;

// The columns of the result list: caption width in pixels.
inline constexpr std::array<int, 3> kResultColumnWidths = {30, 350, 200};

// Returns the desktop's colour for the faces of buttons and dialogs.
inline QColor ButtonFace() {
  return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

}  // namespace quivella
