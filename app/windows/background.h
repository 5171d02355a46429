// The window's background picture on Windows: the JPEG built into the program, decoded once
// with the Windows Imaging Component and tiled from the client area's top-left corner.
#pragma once

#include <windows.h>

#include <cstddef>

namespace quivella::windows {

class Background {
 public:
  Background() = default;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background();

  // Decodes a JPEG (any format the imaging component reads); on failure the picture is empty.
  // The calling thread must be in a COM apartment. Returns whether a picture was decoded.
  bool Decode(const void* bytes, std::size_t size);
  // Decodes the RCDATA resource id of module.
  bool LoadResource(HMODULE module, int id);

  bool IsEmpty() const { return brush == nullptr; }
  int Width() const { return width; }
  int Height() const { return height; }

  // Fills area of dc with the picture tiled from the dc's origin (the client area's top-left),
  // or with face when there is no picture.
  void Paint(HDC dc, const RECT& area, HBRUSH face) const;

 private:
  void Clear();

  HBITMAP bitmap = nullptr;  // 32 bits a pixel, blue-green-red
  HBRUSH brush = nullptr;    // a pattern brush of the whole bitmap, which tiles it
  int width = 0;
  int height = 0;
};

}  // namespace quivella::windows
