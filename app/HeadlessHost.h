#pragma once
// The world on a memory display with no window and no sound: for the scene renderer tool,
// benchmarks and reference-image tests.
#include <cstdint>
#include <string>
#include <vector>

#include "world/Host.h"

class THeadlessHost : public TWorldHost, private TSoundPort {
 public:
  // A full-screen display of the built screen size at 16 bits (5-6-5) with the embedded sprite
  // sheet; the back buffer a plain surface, or with `flipChain` the primary's, each frame flipped.
  THeadlessHost() : THeadlessHost(false) {}
  explicit THeadlessHost(bool flipChain);
  ~THeadlessHost() override;
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  TSoundPort& SoundPort() override { return *this; }
  void Close() override {}
  bool CheckResult(HRESULT result) override;
  void PresentFrame() override;

  // The back buffer as 0xRRGGBBAA pixels, row by row from the top.
  std::vector<std::uint32_t> Pixels();

  TRef<TDirectDraw> Device;
  TRef<TSurface> Primary;  // only with a flip chain

 private:
  void SetPan(std::int32_t, std::int32_t) override {}
  void Play(std::int32_t) override {}
};

// The scene of the map file after `frames` game frames (the persons light their surroundings in
// the first), with every cell explored when `explored` is set; returns 0xRRGGBBAA pixels.
std::vector<std::uint32_t> RenderScene(const std::string& mapPath, int frames, bool explored);
