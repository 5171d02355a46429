// The window's fixed description (app/window_description.h) in Qt's types: its colours,
// rectangles and captions, for the Qt window and its controls.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "app/window_description.h"

namespace quivella {

inline QColor ToQColor(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

inline QRect ToQRect(const Rect& place) {
  return QRect(place.left, place.top, place.width, place.height);
}

// Returns the window's button face: the labels' patches, the hyperlink's ground and the window's
// own ground behind the background picture.
inline QColor ButtonFace() { return ToQColor(kButtonFace); }

}  // namespace quivella
