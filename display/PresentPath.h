#pragma once
// Which way the SDL presenter shows frames. Software OpenGL (Mesa's llvmpipe and kin) spends
// a third of a core or more on the scaled copy alone; the window surface does it for a few
// per cent, so it is taken wherever the evidence says OpenGL would not be real hardware.
#include <string>

struct SDL_Window;

enum class TPresentPath {
  Choose,         // from the evidence below
  WindowSurface,  // scaled by the processor into the window surface
  Renderer,       // through an SDL renderer: OpenGL, scaled by the GPU at the vertical blank
};

// A user's choice in the environment: SDL's own SDL_FRAMEBUFFER_ACCELERATION, 0 (or false)
// for the window surface, anything else for the renderer; Choose when it is not set.
TPresentPath ChosenByUser(std::string& why);
// Why OpenGL on this window's display would be drawn by the processor, found before any
// OpenGL is loaded (a context alone raises the peak memory by some 60 MB); empty when nothing
// says so.
std::string SoftwareGlBeforehand(SDL_Window* window);
// Whether a GL_RENDERER name (or SDL renderer name) is a software rasterizer.
bool IsSoftwareRendererName(const std::string& name);
