// The window's background picture on Windows: the JPEG built into the program, decoded once
// with the Windows Imaging Component, scaled smoothly to the window's DPI (once per DPI) and
// tiled from the client area's top-left corner, so that at any display scale the window shows
// the scene it shows at 100 %, enlarged.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "app/windows/scoped_handles.h"

namespace quivella::windows {

class Background {
 public:
  Background() = default;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Decodes a JPEG (any format the imaging component reads); on failure the picture is empty.
  // The calling thread must have initialized COM. Returns whether a picture was decoded.
  bool Decode(const void* bytes, std::size_t size);
  // Decodes the RCDATA resource id of module.
  bool LoadResource(HMODULE module, int id);

  // Makes the picture drawn that of dpi: its natural size at 96 DPI, scaled by dpi / 96 with
  // the imaging component's smooth (Fant) interpolation otherwise. Does nothing when it is drawn
  // at dpi already. The calling thread must have initialized COM. Returns false when there is
  // no picture, or when it could not be scaled (the picture is then drawn at its natural size).
  bool ScaleTo(UINT dpi);

  bool IsEmpty() const { return !brush; }
  // The natural size of the picture, at 96 DPI.
  int Width() const { return width; }
  int Height() const { return height; }
  // The DPI the picture is drawn at, and its size there.
  UINT Dpi() const { return scaledDpi; }
  int ScaledWidth() const { return scaledWidth; }
  int ScaledHeight() const { return scaledHeight; }

  // Fills area of dc with the picture tiled from the dc's origin (the client area's top-left),
  // or with face when there is no picture.
  void Paint(HDC dc, const RECT& area, HBRUSH face) const;

 private:
  void Clear();
  // Makes the brush of a bitmap of the given size from 32-bit blue-green-red rows; false when the
  // system has no room for it.
  bool UsePixels(const BYTE* pixels, int pixelWidth, int pixelHeight);

  std::vector<BYTE> natural;  // the decoded picture, 32 bits a pixel, blue-green-red, top-down
  int width = 0;
  int height = 0;
  GdiObject<HBITMAP> bitmap;  // the picture at scaledDpi
  GdiObject<HBRUSH> brush;    // a pattern brush of the whole bitmap, which tiles it
  UINT scaledDpi = 0;
  int scaledWidth = 0;
  int scaledHeight = 0;
};

}  // namespace quivella::windows
