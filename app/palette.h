// The window's colours, its button face and the result list's column widths: what the control
// table, the result list's view and the hyperlink all paint with, in a header of its own so that
// none of them includes another's.
#pragma once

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

// The face of buttons and dialogs on the classic light desktop. The window keeps it whatever the
// desktop's theme: the fixed text colours above were chosen against it, and a dark theme's face
// would leave them at a fraction of their contrast.
inline constexpr QRgb kButtonFace = 0xfff0f0f0;

// Returns the window's button face: the labels' patches, the hyperlink's ground and the window's
// own ground behind the background picture.
inline QColor ButtonFace() { return QColor::fromRgb(kButtonFace); }

}  // namespace quivella
