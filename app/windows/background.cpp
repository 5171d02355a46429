// Decoding the background picture with the Windows Imaging Component, scaling it to the
// window's DPI and tiling it.
#include "app/windows/background.h"

#include <wincodec.h>

#include <cstring>
#include <limits>
#include <utility>

#include "app/windows/scoped_handles.h"

namespace quivella::windows {
namespace {

constexpr int kLargestSide = 0x4000;

// Creates the imaging component's factory into factory; false when the system has none.
bool CreateFactory(ComPointer<IWICImagingFactory>& factory) {
  return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory.Out()))) &&
         factory;
}

}  // namespace

// Drops only the drawn bitmap and brush, so IsEmpty becomes true, while the decoded pixels and
// natural size stay; scaledDpi becomes 0 and callers that draw again set it afterwards.
void Background::Clear() {
  brush.Reset();
  bitmap.Reset();
  scaledDpi = 0;
  scaledWidth = 0;
  scaledHeight = 0;
}

// Builds the new bitmap and brush first and replaces the old ones only when both exist, so a
// failure here leaves whatever was drawn before untouched.
bool Background::UsePixels(const BYTE* pixels, int pixelWidth, int pixelHeight) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = pixelWidth;
  info.bmiHeader.biHeight = -pixelHeight;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiObject<HBITMAP> made(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!made || bits == nullptr) {
    return false;
  }
  // Rows of a 32-bit DIB need no padding, so the copy is one block of width × 4 × height bytes;
  // the size_t casts keep the product out of int range.
  std::memcpy(bits, pixels,
              static_cast<std::size_t>(pixelWidth) * 4 * static_cast<std::size_t>(pixelHeight));
  ::GdiFlush();
  GdiObject<HBRUSH> pattern(::CreatePatternBrush(made.Get()));
  if (!pattern) {
    return false;
  }
  // Clear releases the previous bitmap and brush before the new ones are moved in.
  Clear();
  bitmap = std::move(made);
  brush = std::move(pattern);
  scaledWidth = pixelWidth;
  scaledHeight = pixelHeight;
  return true;
}

// Everything is reset first, so any early return leaves no picture and a natural size of 0 × 0.
bool Background::Decode(const void* bytes, std::size_t size) {
  Clear();
  natural.clear();
  width = 0;
  height = 0;
  // InitializeFromMemory takes its length as a DWORD, so larger buffers are refused rather than
  // truncated.
  if (bytes == nullptr || size == 0 || size > std::numeric_limits<DWORD>::max()) {
    return false;
  }
  ComPointer<IWICImagingFactory> factory;
  if (!CreateFactory(factory)) {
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
  // Only frame 0 is read, and it is converted to 32-bit blue-green-red, the layout UsePixels gives
  // its BI_RGB bitmap.
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(data, static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) ||
      FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.Get(), converted.Out())) ||
      FAILED(converted->GetSize(&frameWidth, &frameHeight)) || frameWidth == 0 ||
      frameHeight == 0 || frameWidth > kLargestSide || frameHeight > kLargestSide) {
    return false;
  }
  // With kLargestSide at 16384, the stride is at most 65536 and stride × height at most 2^30, so
  // the UINT buffer size passed to CopyPixels cannot wrap. An 800 × 600 frame gives a stride of
  // 3200 and 1,920,000 bytes.
  const UINT stride = frameWidth * 4;
  natural.resize(static_cast<std::size_t>(stride) * frameHeight);
  if (FAILED(converted->CopyPixels(nullptr, stride, stride * frameHeight, natural.data())) ||
      !UsePixels(natural.data(), static_cast<int>(frameWidth), static_cast<int>(frameHeight))) {
    // With the pixels gone, later calls to ScaleTo return false.
    natural.clear();
    return false;
  }
  width = static_cast<int>(frameWidth);
  height = static_cast<int>(frameHeight);
  // UsePixels drew the picture at its natural size, which is the 96 DPI one.
  scaledDpi = 96;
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

// Works from natural, never from the bitmap already drawn, so repeated changes of DPI do not
// compound any loss.
bool Background::ScaleTo(UINT dpi) {
  if (natural.empty() || dpi == 0) {
    return false;
  }
  if (dpi == scaledDpi) {
    return true;
  }
  // MulDiv rounds to nearest. At 144 DPI an 800 × 600 picture becomes 1200 × 900; on overflow
  // MulDiv gives -1, which the range check below refuses.
  const int targetWidth = ::MulDiv(width, static_cast<int>(dpi), 96);
  const int targetHeight = ::MulDiv(height, static_cast<int>(dpi), 96);
  // At 96 DPI the decoded pixels are used as they are, with no scaler.
  if (dpi == 96) {
    if (!UsePixels(natural.data(), width, height)) {
      return false;
    }
    scaledDpi = dpi;
    return true;
  }
  if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > kLargestSide ||
      targetHeight > kLargestSide) {
    return false;
  }
  ComPointer<IWICImagingFactory> factory;
  ComPointer<IWICBitmap> source;
  ComPointer<IWICBitmapScaler> scaler;
  const UINT stride = static_cast<UINT>(width) * 4;
  if (!CreateFactory(factory) ||
      FAILED(factory->CreateBitmapFromMemory(
          static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGR, stride,
          static_cast<UINT>(natural.size()), natural.data(), source.Out())) ||
      FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
      FAILED(scaler->Initialize(source.Get(), static_cast<UINT>(targetWidth),
                                static_cast<UINT>(targetHeight), WICBitmapInterpolationModeFant))) {
    // When scaling fails, UsePixels is never reached, so the brush and scaledDpi from before stay
    // as they were.
    return false;
  }
  const UINT scaledStride = static_cast<UINT>(targetWidth) * 4;
  std::vector<BYTE> scaled(static_cast<std::size_t>(scaledStride) *
                           static_cast<UINT>(targetHeight));
  if (FAILED(scaler->CopyPixels(nullptr, scaledStride, static_cast<UINT>(scaled.size()),
                                scaled.data())) ||
      !UsePixels(scaled.data(), targetWidth, targetHeight)) {
    return false;
  }
  scaledDpi = dpi;
  return true;
}

// Uses face whenever there is no brush, that is, when decoding failed or has not yet happened.
void Background::Paint(HDC dc, const RECT& area, HBRUSH face) const {
  if (!brush) {
    ::FillRect(dc, &area, face);
    return;
  }
  // The pattern starts at the brush origin, which stays at the client area's top-left.
  POINT old{};
  ::SetBrushOrgEx(dc, 0, 0, &old);
  ::FillRect(dc, &area, brush.Get());
  ::SetBrushOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace quivella::windows
