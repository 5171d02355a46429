// Decoding the background picture with the Windows Imaging Component and tiling it.
#include "app/windows/background.h"

#include <wincodec.h>

#include <limits>

#include "app/windows/com_pointer.h"

namespace quivella::windows {

Background::~Background() { Clear(); }

void Background::Clear() {
  if (brush != nullptr) {
    ::DeleteObject(brush);
    brush = nullptr;
  }
  if (bitmap != nullptr) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  width = 0;
  height = 0;
}

bool Background::Decode(const void* bytes, std::size_t size) {
  Clear();
  if (bytes == nullptr || size == 0 || size > std::numeric_limits<DWORD>::max()) {
    return false;
  }
  ComPointer<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Out())))) {
    return false;
  }
  ComPointer<IWICStream> stream;
  ComPointer<IWICBitmapDecoder> decoder;
  ComPointer<IWICBitmapFrameDecode> frame;
  ComPointer<IWICBitmapSource> converted;
  // The stream only reads the bytes; the interface merely lacks the const.
  BYTE* data = const_cast<BYTE*>(static_cast<const BYTE*>(bytes));
  UINT frameWidth = 0;
  UINT frameHeight = 0;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(data, static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                              WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) ||
      FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(),
                                      converted.Out())) ||
      FAILED(converted->GetSize(&frameWidth, &frameHeight)) || frameWidth == 0 ||
      frameHeight == 0 || frameWidth > 0x4000 || frameHeight > 0x4000) {
    return false;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(frameWidth);
  info.bmiHeader.biHeight = -static_cast<LONG>(frameHeight);  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr || pixels == nullptr) {
    Clear();
    return false;
  }
  const UINT stride = frameWidth * 4;
  if (FAILED(converted->CopyPixels(nullptr, stride, stride * frameHeight,
                                   static_cast<BYTE*>(pixels)))) {
    Clear();
    return false;
  }
  ::GdiFlush();
  brush = ::CreatePatternBrush(bitmap);
  if (brush == nullptr) {
    Clear();
    return false;
  }
  width = static_cast<int>(frameWidth);
  height = static_cast<int>(frameHeight);
  return true;
}

bool Background::LoadResource(HMODULE module, int id) {
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RCDATA
  HGLOBAL loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    Clear();
    return false;
  }
  return Decode(bytes, ::SizeofResource(module, found));
}

void Background::Paint(HDC dc, const RECT& area, HBRUSH face) const {
  if (brush == nullptr) {
    ::FillRect(dc, &area, face);
    return;
  }
  // The pattern starts at the brush origin, which stays at the client area's top-left.
  POINT old{};
  ::SetBrushOrgEx(dc, 0, 0, &old);
  ::FillRect(dc, &area, brush);
  ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace quivella::windows
