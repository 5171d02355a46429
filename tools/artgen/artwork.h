// The two pictures the generator paints. Both are fully determined by fixed seeds.
#pragma once

#include <QImage>

namespace quivella::artgen {

inline constexpr int kBackgroundWidth = 820;
inline constexpr int kBackgroundHeight = 461;
// The icon the window shows, and the sizes of the desktop's icon theme.
inline constexpr int kIconSize = 40;
inline constexpr int kThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Paints the window's background: a misty lake landscape, 820 x 461, opaque RGB.
QImage PaintLandscape();
// Paints the application icon at side x side pixels, opaque RGB (Format_RGB888).
QImage PaintIcon(int side);

}  // namespace quivella::artgen
