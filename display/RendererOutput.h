#pragma once
// Frames through an SDL renderer (OpenGL on real hardware): a streaming texture the GPU scales,
// presented at the vertical blank. Only the rows that changed are uploaded.
#include <atomic>
#include <vector>

#include "display/ChangedRows.h"
#include "display/FrameOutput.h"
#include "display/PixelTable.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class TRendererOutput : public TFrameOutput {
public:
  // Throws std::runtime_error when no renderer can be made.
  explicit TRendererOutput(SDL_Window* window);
  ~TRendererOutput() override;
  TRendererOutput(const TRendererOutput&) = delete;
  TRendererOutput& operator=(const TRendererOutput&) = delete;

  std::string Name() const override;
  bool OutputSize(std::int32_t& width, std::int32_t& height) override;
  void Draw(const TFrame& frame, const TScreenFit& fit) override;
  void Show() override;
  // Also makes the texture again: a renderer reset takes its contents.
  void Invalidate() override { TextureLost = true; }

  SDL_Renderer* Renderer() const { return Render; }
  // OpenGL's own name for what draws (GL_RENDERER), empty for renderers of another kind.
  std::string GlRendererName() const;

private:
  bool EnsureTexture(const TFrame& frame);
  void Upload(const TFrame& frame, const TRowRun& rows);

  SDL_Renderer* Render = nullptr;
  SDL_Texture* Texture = nullptr;
  std::uint32_t TextureWidth = 0, TextureHeight = 0, TextureFormat = 0;
  TChangedRows Changes;
  TPixelTable Palette;                  // 8-bit frames into RGB888
  std::vector<std::uint8_t> Expanded;   // their rows, expanded
  std::atomic<bool> TextureLost{false};
};
