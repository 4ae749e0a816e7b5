#pragma once
// In-memory back end: no screen; keeps the last frame shown so tests and tools can look at it.
#include <vector>

#include "display/Presenter.h"

class TMemoryPresenter : public TPresenter {
public:
  TMemoryPresenter(const TPixelFormat& desktopFormat = Xrgb8888Format, std::uint32_t desktopWidth = 1024,
                   std::uint32_t desktopHeight = 768);

  TPixelFormat DesktopFormat() const override { return Desktop; }
  std::uint32_t DesktopWidth() const override { return Width; }
  std::uint32_t DesktopHeight() const override { return Height; }
  TPixelFormat ModeFormat(std::uint32_t bitsPerPixel) const override;
  bool SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) override;
  void RestoreDisplayMode() override;
  TRect ClientArea() const override { return Client; }
  void Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
               const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank,
               const std::vector<TRect>* changed) override;
  void WaitVerticalBlank() override { ++VerticalBlanks; }
  bool TakeDeviceLost() override;
  void ScreenChanged() override { ++ScreenChanges; }

  // Test controls: where the window's client area is, the desktop's format, a 5-5-5 16-bit
  // mode, a back-end loss.
  void SetClientArea(const TRect& area) { Client = area; }
  void SetDesktopFormat(const TPixelFormat& format) { Desktop = format; }
  void UseRgb555Mode(bool on) { Rgb555Mode = on; }
  void SignalDeviceLost() { DeviceLost = true; }

  // What was shown last (rows packed, no padding).
  int Presents = 0;
  int VerticalBlanks = 0;
  int ScreenChanges = 0;
  std::uint32_t FrameWidth = 0, FrameHeight = 0;
  TPixelFormat FrameFormat;
  std::vector<std::uint8_t> Frame;
  // Where the last frame said it may differ from the one before, when it said.
  bool ChangedKnown = false;
  std::vector<TRect> Changed;
  bool InDisplayMode = false;

private:
  TPixelFormat Desktop;
  std::uint32_t Width, Height;
  TRect Client;
  bool Rgb555Mode = false;
  bool DeviceLost = false;
};
